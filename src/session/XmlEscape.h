#pragma once

#include <string>
#include <string_view>

namespace halyard {

// Element text: & < > become entities.
std::string XmlEscape(std::string_view text);
// Attribute value in double quotes: also ".
std::string XmlEscapeAttribute(std::string_view text);

}  // namespace halyard
