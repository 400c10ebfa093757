#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halyard::cli {

// Text from a device shown on a terminal: control characters (C0, DEL and
// the UTF-8 encoded C1 range) are written as visible escapes (\n, \t, \x1b,
// \u009b), so a reply cannot move the cursor, retitle the window or hide
// what came before. Tabs stay tabs when keepTabs is set.
std::string Printable(std::string_view text, bool keepTabs = false);

// Columns the text takes on a terminal, counting one per UTF-8 character.
std::size_t DisplayWidth(std::string_view text);

}  // namespace halyard::cli
