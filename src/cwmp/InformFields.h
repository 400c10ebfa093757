#pragma once

#include <string>
#include <string_view>

namespace halyard {

// The value of the Inform's "...ManagementServer.ConnectionRequestURL"
// parameter, whatever the data model's root; empty when the Inform does not
// carry it or is not well-formed XML.
std::string ReportedConnectionRequestUrl(std::string_view informBody);

}  // namespace halyard
