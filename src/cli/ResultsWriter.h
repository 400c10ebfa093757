#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

namespace halyard {
class ParameterTypes;
class ResultsTable;
}  // namespace halyard

namespace halyard::cli {

enum class ResultFormat { Table, Csv, Tsv, Json };

// Which columns of the rows are written: name and value (with the writable
// mark in the table, type and mark in JSON); name, notification and access
// list; or the names alone (the device's supported methods).
enum class ResultColumns { Values, Attributes, Names };

// "table", "csv", "tsv" or "json"; nullopt for anything else.
std::optional<ResultFormat> ParseResultFormat(std::string_view word);
// A table for a person at a terminal, CSV for a program reading a pipe or file.
ResultFormat DefaultResultFormat(bool stdoutIsTerminal);

// Writes the results list's rows in display order, row by row straight from
// the table (no copy of the rows, no whole output held).
// table: aligned columns Name, Value and W (the writable mark), control
//        characters made visible;
// csv, tsv: the export's bytes: header "Name","Value", CR LF lines, RFC 4180
//        quoting;
// json: an array of {"name","value","writable","type"}, type being the
//        value's xsi:type last reported or ""; bytes that are not UTF-8 become
//        U+FFFD, as JSON text must be UTF-8.
// To a terminal, every format shows control characters instead of obeying
// them (csv and tsv as the table does; json as \u escapes); to a pipe or a
// file the bytes are exact.
// Attributes and Names write the same formats with their own columns:
// "Name","Notification","AccessList" ({"name","notification","accessList"}),
// and "Name" ({"name"}).
// csv and tsv are exact unless `spreadsheetSafe`: then a field that starts
// like a formula ("=", "+", "-", "@", tab, CR) gets a leading "'", as the
// window's export writes it.
void WriteResults(std::ostream& out, const ResultsTable& table, const ParameterTypes& types,
                  ResultFormat format, bool toTerminal = false,
                  ResultColumns columns = ResultColumns::Values, bool spreadsheetSafe = false);

}  // namespace halyard::cli
