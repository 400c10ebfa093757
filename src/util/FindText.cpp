#include "util/FindText.h"

#include <string.h>

namespace halyard {

std::size_t FindText(std::string_view body, std::string_view text, std::size_t from) {
    if (from > body.size()) return std::string_view::npos;
    const void* at = ::memmem(body.data() + from, body.size() - from, text.data(), text.size());
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - body.data())
              : std::string_view::npos;
}

}  // namespace halyard
