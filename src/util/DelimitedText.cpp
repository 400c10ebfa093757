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

}  // namespace halyard
