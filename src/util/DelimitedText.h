#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// Appends one field: as is, or in quotes (quotes doubled) when it holds the
// separator, a quote, CR or LF.
void AppendDelimitedField(std::string& out, std::string_view field, char separator);

// Reads delimited text back as RFC 4180 writes it: records end in CR LF or
// LF, a quoted field may hold the separator, doubled quotes and line breaks
// (kept as written). A UTF-8 byte order mark at the start is skipped, and a
// last line without its line end counts. False with `error` set when a
// quoted field never ends.
bool SplitDelimited(std::string_view text, char separator,
                    std::vector<std::vector<std::string>>& records, std::string* error);

}  // namespace halyard
