#include "cli/ResultsWriter.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "cli/TerminalText.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsExport.h"

namespace halyard::cli {

namespace {

// A very long value should not push every other row's mark off the screen.
constexpr std::size_t kMaxPaddedValueWidth = 48;

void Pad(std::ostream& out, std::size_t width, std::size_t to) {
    if (to > width) out << std::string(to - width, ' ');
}

void WriteTable(std::ostream& out, const std::vector<ResultRow>& rows) {
    struct Shown {
        std::string name, value;
        bool writable;
    };
    std::vector<Shown> shown;
    shown.reserve(rows.size());
    std::size_t nameWidth = 4, valueWidth = 5;  // "Name", "Value"
    for (const ResultRow& row : rows) {
        shown.push_back({Printable(row.name), Printable(row.value), row.writable});
        nameWidth = std::max(nameWidth, DisplayWidth(shown.back().name));
        valueWidth = std::max(valueWidth, DisplayWidth(shown.back().value));
    }
    valueWidth = std::min(valueWidth, kMaxPaddedValueWidth);
    out << "Name";
    Pad(out, 4, nameWidth + 2);
    out << "Value";
    Pad(out, 5, valueWidth + 2);
    out << "W\n";
    for (const Shown& row : shown) {
        out << row.name;
        Pad(out, DisplayWidth(row.name), nameWidth + 2);
        out << row.value;
        if (row.writable) {
            Pad(out, DisplayWidth(row.value), valueWidth + 2);
            out << 'W';
        }
        out << '\n';
    }
}

void WriteSeparated(std::ostream& out, const std::vector<ResultRow>& rows, ExportFormat format) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    for (const ResultRow& row : rows) cells.push_back({row.name, row.value});
    out << FormatExport({"Name", "Value"}, cells, format);
}

void WriteJson(std::ostream& out, const std::vector<ResultRow>& rows, const ParameterTypes& types) {
    nlohmann::json array = nlohmann::json::array();
    for (const ResultRow& row : rows) {
        array.push_back({{"name", row.name},
                         {"value", row.value},
                         {"writable", row.writable},
                         {"type", types.find(row.name).value_or("")}});
    }
    out << array.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace

std::optional<ResultFormat> ParseResultFormat(std::string_view word) {
    if (word == "table") return ResultFormat::Table;
    if (word == "csv") return ResultFormat::Csv;
    if (word == "tsv") return ResultFormat::Tsv;
    if (word == "json") return ResultFormat::Json;
    return std::nullopt;
}

ResultFormat DefaultResultFormat(bool stdoutIsTerminal) {
    return stdoutIsTerminal ? ResultFormat::Table : ResultFormat::Csv;
}

void WriteResults(std::ostream& out, const std::vector<ResultRow>& rows,
                  const ParameterTypes& types, ResultFormat format) {
    switch (format) {
        case ResultFormat::Table:
            WriteTable(out, rows);
            break;
        case ResultFormat::Csv:
            WriteSeparated(out, rows, ExportFormat::Csv);
            break;
        case ResultFormat::Tsv:
            WriteSeparated(out, rows, ExportFormat::Tsv);
            break;
        case ResultFormat::Json:
            WriteJson(out, rows, types);
            break;
    }
    out.flush();
}

}  // namespace halyard::cli
