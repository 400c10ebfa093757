/*
 * Escapes text for XML in one pass. Each byte is copied unless it is &, < or >, or a double quote
 * when the flag is set. The two public functions differ only in that flag.
 */
#include "session/XmlEscape.h"

namespace halyard {

namespace {

std::string Escape(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // Outside attributes a quote falls through to default and is copied as it is.
            case '"':
                if (attribute) {
                    out += "&quot;";
                    break;
                }
                [[fallthrough]];
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string XmlEscape(std::string_view text) { return Escape(text, false); }

std::string XmlEscapeAttribute(std::string_view text) { return Escape(text, true); }

}  // namespace halyard
