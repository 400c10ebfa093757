#pragma once

#include <string>
#include <string_view>

namespace halyard::cli {

// Appends `text` as a JSON string, quotes included, byte for byte as
// nlohmann::json's dump writes it (UTF-8 kept, control characters escaped,
// bytes that are not UTF-8 each becoming U+FFFD), so output written row by
// row equals that of a whole document.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace halyard::cli
