#pragma once

#include <cstddef>
#include <string_view>

namespace halyard {

// Where `text` stops being well-formed UTF-8 (an overlong form, a surrogate,
// a code point past U+10FFFF, a cut or stray byte); npos when it is all well
// formed.
std::size_t FindInvalidUtf8(std::string_view text);

// Whether `text` is well-formed UTF-8. The desktop program shows and saves
// device names and settings as Unicode text, and a device reads what it is
// sent as UTF-8, so other bytes would not come back as they were written.
bool IsUtf8Text(std::string_view text);

}  // namespace halyard
