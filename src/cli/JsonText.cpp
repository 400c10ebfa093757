#include "cli/JsonText.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "util/Utf8Text.h"

namespace halyard::cli {

void AppendJsonString(std::string& out, std::string_view text) {
    // The rare text that is not UTF-8 takes the library's own replacement,
    // whose rules for cut and stray sequences are its own.
    if (!IsUtf8Text(text)) {
        out += nlohmann::json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace halyard::cli
