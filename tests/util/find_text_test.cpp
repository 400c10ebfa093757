/*
 * Tests FindText against std::string_view::find, where a start past the end counts as not found.
 * One table covers repeated and overlapping near-matches, a match at the very end, and a text
 * longer than the body. It also covers an empty text, starts at and past the end, embedded zero
 * and high bytes, and a text long enough for the memmem path. A second test draws random bodies
 * and texts from a small markup alphabet with a fixed seed, so any failure repeats exactly.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "util/FindText.h"

namespace halyard {
namespace {

// FindText must give exactly what a plain search gives, whichever way it
// takes: by the text's rarest byte, or memmem for a long text.
TEST(FindText, AgreesWithAPlainSearch) {
    struct Case {
        std::string_view body;
        std::string_view text;
        std::size_t from;
    };
    // longText is 42 bytes long. longBody holds one copy of it at offset 1, followed by a near
    // copy with 39 'a's. Only offset 1 matches, so the search from 2 must return npos.
    const std::string longText = "<" + std::string(40, 'a') + ":";
    const std::string longBody = "x" + longText + "<" + std::string(39, 'a') + ":";
    const Case cases[] = {
        {"<soap:Envelope xmlns:cwmp=\"urn\">", "xmlns", 0},
        {"<a xmlns=\"1\"><b xmlns=\"2\">", "xmlns", 4},
        {"<cwmp:ID>1</cwmp:ID>", "<cwmp:", 1},
        {"<cwmp:ID>1</cwmp:ID>", "<cwmp:", 0},
        {"xxxxxxmlns", "xmlns", 0},
        {"at the very end: Body", "Body", 0},
        {"Bod", "Body", 0},
        {"", "x", 0},
        {"abc", "", 2},
        {"abc", "c", 3},
        {"abc", "c", 4},
        {"::::::::<q::", "<q:", 0},
        {longBody, longText, 0},
        {longBody, longText, 2},
        {std::string_view("a\0b\xff<c", 6), std::string_view("\xff<", 2), 0},
    };
    for (const Case& c : cases) {
        // An empty text is found at the start position itself, so {"abc", "", 2} expects 2.
        const std::size_t expected =
            c.from > c.body.size() ? std::string_view::npos : c.body.find(c.text, c.from);
        EXPECT_EQ(FindText(c.body, c.text, c.from), expected)
            << "'" << c.text << "' in '" << c.body << "' from " << c.from;
    }
}

TEST(FindText, AgreesWithAPlainSearchOnRandomMarkup) {
    std::mt19937 random(7);
    const std::string_view alphabet = "<>/:xmlnsBody\"= ";
    // Long enough for several runs of sixteen bytes and the bytes after them.
    for (int round = 0; round < 4000; ++round) {
        // Bodies are 0 to 199 bytes and texts 1 to 5 bytes. from ranges up to body.size() + 1, so
        // starts past the end are drawn too.
        std::string body(random() % 200, ' ');
        for (char& c : body) c = alphabet[random() % alphabet.size()];
        std::string text(1 + random() % 5, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        const std::size_t from = random() % (body.size() + 2);
        const std::size_t expected =
            from > body.size() ? std::string_view::npos : body.find(text, from);
        ASSERT_EQ(FindText(body, text, from), expected) << text << " in " << body;
    }
}

}  // namespace
}  // namespace halyard
