#include "cli/JsonText.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "util/Utf8Text.h"
#include "util/WordScan.h"

namespace halyard::cli {

namespace {

void AppendEscape(std::string& out, unsigned char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
    }
}

// Printable ASCII without quote or backslash: the text as it is, quoted.
bool IsPlainAscii(std::string_view text) {
    using namespace word_scan;
    return NoneFlagged(
        text,
        [](std::uint64_t word) {
            return AnyHigh(word) | AnyBelow(word, 0x20) | AnyIs(word, '"') | AnyIs(word, '\\');
        },
        [](unsigned char c) { return c >= 0x80 || c < 0x20 || c == '"' || c == '\\'; });
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    if (IsPlainAscii(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    // The rare text that is not UTF-8 takes the library's own replacement,
    // whose rules for cut and stray sequences are its own.
    if (!IsUtf8Text(text)) {
        out += nlohmann::json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    out += '"';
    // Runs of bytes that need no escape are copied whole: most texts are one.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        AppendEscape(out, c);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

}  // namespace halyard::cli
