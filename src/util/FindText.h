#pragma once

#include <cstddef>
#include <string_view>

namespace halyard {

// Where `text` first occurs in `body` at or after `from`, or npos. In markup
// every few bytes start with "<", which makes std::string::find stop at each
// of them; this looks at sixteen places at once for the text's two least
// common bytes instead (memmem for a long text), and a reply can be
// megabytes long.
std::size_t FindText(std::string_view body, std::string_view text, std::size_t from = 0);

}  // namespace halyard
