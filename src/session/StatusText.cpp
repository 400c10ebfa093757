/*
 * Maps a numeric status to its display text by a linear scan of a fixed table of code and text
 * pairs. The first entry whose code equals the argument wins, and a code absent from the table
 * yields an empty string.
 */
#include "session/StatusText.h"

#include <algorithm>
#include <array>
#include <utility>

namespace halyard {

namespace {

// Each code appears once, so the order only affects how long the scan takes. The array size must
// match the count, and more initializers than the size fails to compile.
constexpr std::array<std::pair<int, const char*>, 41> kTexts{{
    {0, "No Reply From CPE"},
    {100, "Continue (100)"},
    {101, "Switching Protocols (101)"},
    {201, "Created (201)"},
    {202, "Accepted (202)"},
    {203, "Non-Authoritative Information (203)"},
    {204, "No Content (204)"},
    {205, "Reset Content (205)"},
    {206, "Partial Content (206)"},
    {300, "Multiple Choices (300)"},
    {301, "Moved Permanently (301)"},
    {302, "Found (302)"},
    {303, "See Other (303)"},
    {304, "Not Modified (304)"},
    {305, "Use Proxy (305)"},
    {306, "Unused (306)"},
    {307, "Temporary Redirect (307)"},
    {400, "Bad Request (400)"},
    {401, "Unauthorized (401)"},
    {402, "Payment Required (402)"},
    {403, "Forbidden (403)"},
    {404, "Not Found (404)"},
    {405, "Method Not Allowed (405)"},
    {406, "Not Acceptable (406)"},
    {407, "Proxy Authentication Required ( 407)"},  // the blank is the product's text
    {408, "Request Timeout (408)"},
    {409, "Conflict (409)"},
    {410, "Gone (410)"},
    {411, "Length Required (411)"},
    {412, "Precondition Failed (412)"},
    {413, "Request Entity Too Large (413)"},
    {414, "Request-URI Too Long (414)"},
    {415, "Unsupported Media Type (415)"},
    {416, "Requested Range Not Satisfiable (416)"},
    {417, "Expectation Failed (417)"},
    {500, "Internal Server Error (500)"},
    {501, "Not Implemented (501)"},
    {502, "Bad Gateway (502)"},
    {503, "Service Unavailable (503)"},
    {504, "Gateway Timeout (504)"},
    {505, "HTTP Version Not Supported (505)"},
}};

}  // namespace

std::string StatusText(int status) {
    const auto it = std::find_if(kTexts.begin(), kTexts.end(),
                                 [status](const auto& entry) { return entry.first == status; });
    // Example: 404 stops at "Not Found (404)". 999 runs to end() and returns an empty string, and
    // so does 200, which has no entry.
    return it == kTexts.end() ? std::string() : std::string(it->second);
}

}  // namespace halyard
