#pragma once

#include <string>
#include <string_view>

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

}  // namespace halyard
