#pragma once

#include <string>

namespace halyard {

// The text a failed connection request reports for the last HTTP status
// seen: "No Reply From CPE" for 0, "Not Found (404)" and so on, empty for a
// status the table does not know (200 included: it is the only success).
std::string StatusText(int status);

}  // namespace halyard
