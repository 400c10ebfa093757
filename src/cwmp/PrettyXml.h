#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halyard {

// A message as an operator reads it: one element per line, children indented
// by two spaces, texts and attributes escaped as on the wire. Nothing when the
// text is not a well-formed XML document (then it is best shown as it is).
std::optional<std::string> PrettyXml(std::string_view xml);

}  // namespace halyard
