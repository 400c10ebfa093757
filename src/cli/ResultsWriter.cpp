#include "cli/ResultsWriter.h"

#include <algorithm>
#include <cstdio>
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

void WriteSeparated(std::ostream& out, const std::vector<ResultRow>& rows, ExportFormat format,
                    bool toTerminal) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    for (const ResultRow& row : rows) {
        if (toTerminal) {
            cells.push_back({Printable(row.name), Printable(row.value)});
        } else {
            cells.push_back({row.name, row.value});
        }
    }
    out << FormatExport({"Name", "Value"}, cells, format);
}

// JSON escapes C0 controls itself; on a terminal DEL and the C1 range are
// escaped too (\u007f, \u009b), which JSON readers take as the same text.
std::string JsonForTerminal(const std::string& json) {
    std::string shown;
    shown.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        const auto next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0;
        if (c == 0x7f) {
            shown += "\\u007f";
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", next);
            shown += escaped;
            ++i;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

void WriteJson(std::ostream& out, const std::vector<ResultRow>& rows, const ParameterTypes& types,
               bool toTerminal) {
    nlohmann::json array = nlohmann::json::array();
    for (const ResultRow& row : rows) {
        array.push_back({{"name", row.name},
                         {"value", row.value},
                         {"writable", row.writable},
                         {"type", types.find(row.name).value_or("")}});
    }
    const std::string json = array.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    out << (toTerminal ? JsonForTerminal(json) : json) << '\n';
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
                  const ParameterTypes& types, ResultFormat format, bool toTerminal) {
    switch (format) {
        case ResultFormat::Table:
            WriteTable(out, rows);
            break;
        case ResultFormat::Csv:
            WriteSeparated(out, rows, ExportFormat::Csv, toTerminal);
            break;
        case ResultFormat::Tsv:
            WriteSeparated(out, rows, ExportFormat::Tsv, toTerminal);
            break;
        case ResultFormat::Json:
            WriteJson(out, rows, types, toTerminal);
            break;
    }
    out.flush();
}

}  // namespace halyard::cli
