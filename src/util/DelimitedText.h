#pragma once

#include <string>

namespace halyard {

// Appends one field: as is, or in quotes (quotes doubled) when it holds the
// separator, a quote, CR or LF.
void AppendDelimitedField(std::string& out, const std::string& field, char separator);

}  // namespace halyard
