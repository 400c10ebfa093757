/*
 * Writes fields bare unless a separator, quote, CR or LF forces quotes, with a formula-like start
 * first given a leading apostrophe; SplitDelimited reads records back with a small state machine,
 * inside or outside quotes, counting lines only to name where an unclosed quote began.
 */
#include "util/DelimitedText.h"

#include <cstdint>

#include "util/WordScan.h"

namespace halyard {

namespace {

bool NeedsQuotes(std::string_view field, char separator) {
    using namespace word_scan;
    const auto sep = static_cast<unsigned char>(separator);
    // The first lambda tests a whole 64-bit word for any of the four bytes, the second a single
    // byte; either hit means quoting.
    return !NoneFlagged(
        field,
        [separator](std::uint64_t word) {
            return AnyIs(word, separator) | AnyIs(word, '"') | AnyIs(word, '\r') |
                   AnyIs(word, '\n');
        },
        [sep](unsigned char c) { return c == sep || c == '"' || c == '\r' || c == '\n'; });
}

}  // namespace

void AppendDelimitedField(std::string& out, std::string_view field, char separator) {
    if (!NeedsQuotes(field, separator)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        // Each quote is doubled inside the quotes: a"b is written "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

bool StartsLikeFormula(std::string_view field) {
    if (field.empty()) return false;
    switch (field.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            return true;
        default:
            return false;
    }
}

void AppendSpreadsheetSafeField(std::string& out, std::string_view field, char separator) {
    if (!StartsLikeFormula(field)) {
        AppendDelimitedField(out, field, separator);
        return;
    }
    // The apostrophe joins the text before quoting, so "=1,2" with a comma separator is written
    // "'=1,2" in quotes.
    std::string text = "'";
    text += field;
    AppendDelimitedField(out, text, separator);
}

}  // namespace halyard

namespace halyard {

bool SplitDelimited(std::string_view text, char separator,
                    std::vector<std::vector<std::string>>& records, std::string* error) {
    records.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    // Lets a record of empty fields, such as a lone separator, still count at the end of the text.
    bool fieldStarted = false;  // something of the current record was read
    std::size_t line = 1;
    std::size_t quoteLine = 0;
    auto endRecord = [&] {
        record.push_back(std::move(field));
        field.clear();
        records.push_back(std::move(record));
        record.clear();
        fieldStarted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one quote; a single one only closes the
                // field, and bytes after it are appended bare.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at the field's start; elsewhere it is kept as an
        // ordinary byte.
        if (c == '"' && field.empty()) {
            quoted = true;
            quoteLine = line;
            fieldStarted = true;
        } else if (c == separator) {
            record.push_back(std::move(field));
            field.clear();
            fieldStarted = true;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            ++line;
            endRecord();
        } else if (c == '\n') {
            ++line;
            endRecord();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) {
        if (error)
            *error = "a quoted field opened on line " + std::to_string(quoteLine) + " never ends";
        return false;
    }
    // A trailing line end already closed the record, so "a\n" gives one record, not a second empty
    // one, and empty text gives none.
    if (fieldStarted || !field.empty()) endRecord();
    return true;
}

}  // namespace halyard
