#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// Appends one field: as is, or in quotes (quotes doubled) when it holds the
// separator, a quote, CR or LF.
void AppendDelimitedField(std::string& out, std::string_view field, char separator);

// Whether a spreadsheet would take the field for a formula: it starts with
// "=", "+", "-" or "@", or with a tab or CR (which some spreadsheets drop
// before reading the rest as one).
bool StartsLikeFormula(std::string_view field);

// As AppendDelimitedField, but a field that starts like a formula gets a
// leading "'", the usual way to make a spreadsheet show it as text: values a
// device chooses are never run as formulas. The text is then no longer
// exactly the value.
void AppendSpreadsheetSafeField(std::string& out, std::string_view field, char separator);

// Reads delimited text back as RFC 4180 writes it: records end in CR LF or
// LF, a quoted field may hold the separator, doubled quotes and line breaks
// (kept as written). A UTF-8 byte order mark at the start is skipped, and a
// last line without its line end counts. False with `error` set when a
// quoted field never ends.
bool SplitDelimited(std::string_view text, char separator,
                    std::vector<std::vector<std::string>>& records, std::string* error);

}  // namespace halyard
