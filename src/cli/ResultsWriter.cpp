/*
 * Turns a ResultsTable into text in one of four formats, either for the value rows or for the
 * attribute or name rows. WriteResults picks a writer, and each writer walks the table with
 * forEachRow or forEachRowAttributes. Each row is appended to a ChunkedOutput buffer, which hands
 * the buffer to the stream after a row once 64 KiB has built up. The table writers walk the rows
 * twice, once to measure column widths and once to write; the other writers walk them once. On a
 * terminal, text goes through Printable or EscapeForTerminal, so control bytes are shown instead
 * of acted on.
 */
#include "cli/ResultsWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/JsonText.h"
#include "cli/TerminalText.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "util/DelimitedText.h"

namespace halyard::cli {

namespace {

// A very long value should not push every other row's mark off the screen.
constexpr std::size_t kMaxPaddedValueWidth = 48;

// Output gathered a row at a time and handed to the stream in large pieces,
// so no format ever holds the whole of it.
class ChunkedOutput {
  public:
    // Reserving twice the flush size lets a buffer just under 64 KiB take one more row of moderate
    // length without a reallocation.
    explicit ChunkedOutput(std::ostream& out) : out_(out) { text_.reserve(2 * kFlushAt); }
    // Whatever is appended after the last rowDone, such as JSON's closing bracket, reaches the
    // stream here, when the writer's local ChunkedOutput goes out of scope.
    ~ChunkedOutput() { flush(); }
    ChunkedOutput(const ChunkedOutput&) = delete;
    ChunkedOutput& operator=(const ChunkedOutput&) = delete;

    std::string& text() { return text_; }
    // Called only after a whole row, so a flush never splits a row; with the 64 KiB mark, a buffer
    // of 65,000 bytes is written and emptied, while one of 60,000 waits for more rows.
    void rowDone() {
        if (text_.size() >= kFlushAt) flush();
    }
    void flush() {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

  private:
    static constexpr std::size_t kFlushAt = 64 * 1024;
    std::ostream& out_;
    std::string text_;
};

// Adds spaces from the current display width up to column `to`; text that is already that wide or
// wider gets nothing.
void Pad(std::string& out, std::size_t width, std::size_t to) {
    if (to > width) out.append(to - width, ' ');
}

// Two passes over the table: the column widths first, then the lines.
void WriteTable(std::ostream& out, const ResultsTable& table) {
    // Starting at the header widths keeps each column at least as wide as its title.
    std::size_t nameWidth = 4, valueWidth = 5;  // "Name", "Value"
    table.forEachRow([&](std::string_view name, std::string_view value, bool) {
        nameWidth = std::max(nameWidth, DisplayWidth(Printable(name)));
        valueWidth = std::max(valueWidth, DisplayWidth(Printable(value)));
    });
    // Only the value column is capped. A 60-wide value makes valueWidth 48, so that row's Pad adds
    // nothing (60 ≥ 50) and its W follows the value directly, while shorter values still line up
    // at column 50.
    valueWidth = std::min(valueWidth, kMaxPaddedValueWidth);
    ChunkedOutput chunked(out);
    std::string& text = chunked.text();
    text += "Name";
    // Each column is padded to its width plus a two-space gap; with a longest name of 10, "Name"
    // gets 8 spaces and the values start at column 12.
    Pad(text, 4, nameWidth + 2);
    text += "Value";
    Pad(text, 5, valueWidth + 2);
    text += "W\n";
    table.forEachRow([&](std::string_view name, std::string_view value, bool writable) {
        // Widths are measured on the Printable form, the same text the first pass measured, so the
        // padding matches what is shown.
        const std::string shownName = Printable(name), shownValue = Printable(value);
        text += shownName;
        Pad(text, DisplayWidth(shownName), nameWidth + 2);
        text += shownValue;
        // Rows that are not writable end right after the value, so they carry no trailing spaces.
        if (writable) {
            Pad(text, DisplayWidth(shownValue), valueWidth + 2);
            text += 'W';
        }
        text += '\n';
        chunked.rowDone();
    });
}

// A field as it is, or spreadsheet-safe (a leading "'" before a formula start).
void AppendField(std::string& text, std::string_view field, char separator, bool spreadsheetSafe) {
    if (spreadsheetSafe) {
        AppendSpreadsheetSafeField(text, field, separator);
    } else {
        AppendDelimitedField(text, field, separator);
    }
}

void WriteSeparated(std::ostream& out, const ResultsTable& table, char separator, bool toTerminal,
                    bool spreadsheetSafe) {
    ChunkedOutput chunked(out);
    std::string& text = chunked.text();
    // The header line goes through the same field quoting as the rows, and every line ends in CR
    // LF whatever the platform.
    const auto line = [&](std::string_view name, std::string_view value) {
        AppendField(text, name, separator, spreadsheetSafe);
        text += separator;
        AppendField(text, value, separator, spreadsheetSafe);
        text += "\r\n";
    };
    line("Name", "Value");
    table.forEachRow([&](std::string_view name, std::string_view value, bool) {
        // Only a terminal gets the Printable form; a pipe or file gets the table's bytes
        // unchanged, so the export is exact.
        if (toTerminal) {
            line(Printable(name), Printable(value));
        } else {
            line(name, value);
        }
        chunked.rowDone();
    });
}

// JSON escapes C0 controls itself; on a terminal DEL and the C1 range are
// escaped too (\u007f, \u009b), which JSON readers take as the same text.
// Acts on the text from `from` on.
void EscapeForTerminal(std::string& json, std::size_t from) {
    // The escaped copy is built separately and then swapped in, because each escape is longer than
    // the bytes it replaces.
    std::string shown;
    shown.reserve(json.size() - from);
    for (std::size_t i = from; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        const auto next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0;
        if (c == 0x7f) {
            shown += "\\u007f";
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
            char escaped[8];
            // The escape is six characters, so with its terminating zero it fits the 8-byte
            // buffer.
            std::snprintf(escaped, sizeof escaped, "\\u%04x", next);
            shown += escaped;
            ++i;
        } else {
            shown += static_cast<char>(c);
        }
    }
    json.replace(from, std::string::npos, shown);
}

// The layout of nlohmann::json's dump with an indent of 2, whose objects list
// their keys in order: one element per row, written as it comes.
void WriteJson(std::ostream& out, const ResultsTable& table, const ParameterTypes& types,
               bool toTerminal) {
    ChunkedOutput chunked(out);
    std::string& text = chunked.text();
    bool first = true;
    // Taken under the table's lock, the order every holder of both keeps.
    std::optional<ParameterTypes::OrderedReader> typeOf;
    table.forEachRow([&](std::string_view name, std::string_view value, bool writable) {
        // Created only when a row arrives, so an empty table never takes a reader.
        if (!typeOf) typeOf.emplace(types);
        // The row's start is kept so that only this row's text is escaped afterwards; earlier rows
        // were escaped already or have been flushed.
        const std::size_t begin = text.size();
        // Keys go out as name, type, value, writable, which is also their sorted order.
        text += first ? "[\n  {\n    \"name\": " : ",\n  {\n    \"name\": ";
        first = false;
        AppendJsonString(text, name);
        text += ",\n    \"type\": ";
        AppendJsonString(text, typeOf->find(name));
        text += ",\n    \"value\": ";
        AppendJsonString(text, value);
        text += ",\n    \"writable\": ";
        text += writable ? "true\n  }" : "false\n  }";
        if (toTerminal) EscapeForTerminal(text, begin);
        chunked.rowDone();
    });
    // An empty table never enters the loop, so the output is "[]" and a line end; otherwise the
    // last object is closed by a line end, "]" and a line end.
    text += first ? "[]\n" : "\n]\n";
}

// The rows of `columns` other than Values, each as its texts in column order.
class TextColumns {
  public:
    // Holds a reference to the table, which must outlive this object. Any columns value other than
    // Names gets the three-column set; WriteResults builds this object only for Attributes and
    // Names.
    TextColumns(const ResultsTable& table, ResultColumns columns)
        : table_(table), columns_(columns) {}

    std::vector<std::string_view> headers() const {
        if (columns_ == ResultColumns::Names) return {"Name"};
        return {"Name", "Notification", "AccessList"};
    }
    // JSON keys in the order of the columns.
    std::vector<std::string_view> keys() const {
        if (columns_ == ResultColumns::Names) return {"name"};
        return {"name", "notification", "accessList"};
    }
    template <class Visit>
    void forEach(Visit&& visit) const {
        // Each row is passed as a fixed array of three texts plus the count in use: 1 for Names, 3
        // otherwise. Writers index only the first count entries, which matches the length of
        // headers() and keys().
        if (columns_ == ResultColumns::Names) {
            table_.forEachRow([&](std::string_view name, std::string_view, bool) {
                visit(std::array<std::string_view, 3>{name, {}, {}}, 1);
            });
            return;
        }
        table_.forEachRowAttributes(
            [&](std::string_view name, std::string_view notification, std::string_view access) {
                visit(std::array<std::string_view, 3>{name, notification, access}, 3);
            });
    }

  private:
    const ResultsTable& table_;
    ResultColumns columns_;
};

void WriteColumnsTable(std::ostream& out, const TextColumns& columns) {
    const auto headers = columns.headers();
    std::vector<std::size_t> widths;
    // The header titles are plain ASCII, so their byte size is their display width.
    for (std::string_view header : headers) widths.push_back(header.size());
    columns.forEach([&](const auto& texts, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(Printable(texts[i])));
        }
    });
    ChunkedOutput chunked(out);
    std::string& text = chunked.text();
    const auto line = [&](const auto& texts, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string shown = Printable(texts[i]);
            text += shown;
            // The last column is not padded, and trailing spaces are then trimmed. A row whose
            // later columns are empty, an empty access list for example, therefore ends at its
            // last text. The trim stops at the previous line's '\n'.
            if (i + 1 < count) Pad(text, DisplayWidth(shown), widths[i] + 2);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        text += '\n';
        chunked.rowDone();
    };
    line(headers, headers.size());
    columns.forEach(line);
}

void WriteColumnsSeparated(std::ostream& out, const TextColumns& columns, char separator,
                           bool toTerminal, bool spreadsheetSafe) {
    ChunkedOutput chunked(out);
    std::string& text = chunked.text();
    const auto line = [&](const auto& texts, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            // The separator goes only between fields, never after the last one.
            if (i > 0) text += separator;
            // Printable returns a std::string, so both branches hand AppendField a string.
            AppendField(text, toTerminal ? Printable(texts[i]) : std::string(texts[i]), separator,
                        spreadsheetSafe);
        }
        text += "\r\n";
        chunked.rowDone();
    };
    const auto headers = columns.headers();
    line(headers, headers.size());
    columns.forEach(line);
}

void WriteColumnsJson(std::ostream& out, const TextColumns& columns, bool toTerminal) {
    ChunkedOutput chunked(out);
    std::string& text = chunked.text();
    const auto keys = columns.keys();
    // nlohmann::json lists an object's keys in sorted order.
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    bool first = true;
    // The count is not needed here, because order has as many entries as keys, and that equals the
    // count forEach passes.
    columns.forEach([&](const auto& texts, std::size_t) {
        const std::size_t begin = text.size();
        text += first ? "[\n  {" : ",\n  {";
        first = false;
        for (std::size_t n = 0; n < order.size(); ++n) {
            text += n == 0 ? "\n    \"" : ",\n    \"";
            text += keys[order[n]];
            text += "\": ";
            AppendJsonString(text, texts[order[n]]);
        }
        text += "\n  }";
        if (toTerminal) EscapeForTerminal(text, begin);
        chunked.rowDone();
    });
    text += first ? "[]\n" : "\n]\n";
}

void WriteColumns(std::ostream& out, const TextColumns& columns, ResultFormat format,
                  bool toTerminal, bool spreadsheetSafe) {
    // Offers the same four formats as the value writers, with the column set taken from
    // TextColumns.
    switch (format) {
        case ResultFormat::Table:
            return WriteColumnsTable(out, columns);
        case ResultFormat::Csv:
            return WriteColumnsSeparated(out, columns, ',', toTerminal, spreadsheetSafe);
        case ResultFormat::Tsv:
            return WriteColumnsSeparated(out, columns, '\t', toTerminal, spreadsheetSafe);
        case ResultFormat::Json:
            return WriteColumnsJson(out, columns, toTerminal);
    }
}

}  // namespace

// The match is case-sensitive, so "CSV" or "Table" give nullopt.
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

void WriteResults(std::ostream& out, const ResultsTable& table, const ParameterTypes& types,
                  ResultFormat format, bool toTerminal, ResultColumns columns,
                  bool spreadsheetSafe) {
    // Attributes and Names go to the column writers, which do not use `types`.
    if (columns != ResultColumns::Values) {
        WriteColumns(out, TextColumns(table, columns), format, toTerminal, spreadsheetSafe);
        out.flush();
        return;
    }
    switch (format) {
        case ResultFormat::Table:
            WriteTable(out, table);
            break;
        case ResultFormat::Csv:
            WriteSeparated(out, table, ',', toTerminal, spreadsheetSafe);
            break;
        case ResultFormat::Tsv:
            WriteSeparated(out, table, '\t', toTerminal, spreadsheetSafe);
            break;
        case ResultFormat::Json:
            WriteJson(out, table, types, toTerminal);
            break;
    }
    // Each writer's ChunkedOutput wrote its last piece when it went out of scope, so this flush
    // pushes everything on to the stream's destination.
    out.flush();
}

}  // namespace halyard::cli
