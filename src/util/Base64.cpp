/*
 * Decodes Base64 by shifting six bits per alphabet character into an accumulator and emitting
 * three bytes at every fourth; blanks are skipped and "=" is only counted, so the sextets left
 * after the loop decide the tail.
 */
#include "util/Base64.h"

#include <cstdint>

namespace halyard {

namespace {

int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int count = 0;  // sextets in the current group
    std::size_t padding = 0;
    for (char c : text) {
        if (IsBlank(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int sextet = SextetOf(c);
        if (sextet < 0 || padding > 0) return std::nullopt;  // garbage or data after "="
        bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // One leftover sextet is too few bits for a byte, and with padding the leftover sextets and
    // "=" signs must fill exactly one group: "QQ=" gives 2 + 1 and fails.
    if (count == 1 || padding > 2 || (padding > 0 && count + padding != 4)) return std::nullopt;
    // Two sextets hold twelve bits, the top eight being the byte: "TQ" gives 19 * 64 + 16 = 1232,
    // and 1232 >> 4 = 77.
    if (count == 2) out += static_cast<char>((bits >> 4) & 0xFF);
    if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return out;
}

}  // namespace halyard
