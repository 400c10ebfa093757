#include "util/DelimitedText.h"

#include <cstdint>

#include "util/WordScan.h"

namespace halyard {

namespace {

bool NeedsQuotes(std::string_view field, char separator) {
    using namespace word_scan;
    const auto sep = static_cast<unsigned char>(separator);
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
    std::string text = "'";
    text += field;
    AppendDelimitedField(out, text, separator);
}

}  // namespace halyard
