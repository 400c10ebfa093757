#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halyard {

// Element text: & < > become entities, CR becomes &#13;.
std::string XmlEscape(std::string_view text);
// Attribute value in double quotes: also ", TAB (&#9;) and LF (&#10;).
std::string XmlEscapeAttribute(std::string_view text);

// The first control byte XML 1.0 cannot carry at all, not even as a
// reference (all below 0x20 but TAB, LF and CR); npos when there is none.
// Both escapes pass such bytes through: texts holding one must not be sent.
std::size_t FindUnsendableControl(std::string_view text);

}  // namespace halyard
