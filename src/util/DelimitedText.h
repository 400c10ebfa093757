#pragma once

#include <string>
#include <string_view>

namespace halyard {

// Appends one field: as is, or in quotes (quotes doubled) when it holds the
// separator, a quote, CR or LF.
void AppendDelimitedField(std::string& out, std::string_view field, char separator);

}  // namespace halyard
