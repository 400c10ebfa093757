/*
 * Makes device text safe to show on a terminal and measures it. Printable copies the text byte by
 * byte and turns C0 controls, DEL and two-byte UTF-8 C1 sequences into visible escapes.
 * DisplayWidth counts UTF-8 lead bytes.
 */
#include "cli/TerminalText.h"

#include <cstdio>

namespace halyard::cli {

namespace {

std::string Escape(unsigned char c) {
    switch (c) {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default: {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            return buffer;
        }
    }
}

}  // namespace

std::string Printable(std::string_view text, bool keepTabs) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t' && keepTabs) {
            shown += '\t';
        } else if (c < 0x20 || c == 0x7f) {
            shown += Escape(c);
        } else if (c == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x",
                          static_cast<unsigned char>(text[i + 1]));
            shown += buffer;
            // Skips the second byte, which was just shown as part of the escape.
            ++i;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) {
        // Continuation bytes (10xxxxxx) are not counted, so "é" (C3 A9) gives a width of 1.
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++width;
    }
    return width;
}

}  // namespace halyard::cli
