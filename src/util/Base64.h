#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halyard {

// Standard Base64 (RFC 4648 alphabet). Blanks, tabs and line breaks between
// characters are skipped and missing "=" padding is accepted; any other
// character, misplaced padding or a dangling single character gives nullopt.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace halyard
