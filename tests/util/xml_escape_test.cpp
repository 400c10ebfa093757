/*
 * Tests the text and attribute escapers and FindUnsendableControl. Both escapers handle &, < and
 * >, and only the attribute form escapes quotes. CR becomes a character reference in both forms,
 * while TAB and LF become references only in attributes. FindUnsendableControl returns the index
 * of the first control byte XML cannot hold, or npos when there is none.
 */
#include <gtest/gtest.h>

#include "util/XmlEscape.h"

namespace halyard {
namespace {

TEST(XmlEscape, EscapesTextAndAttributes) {
    struct Case {
        const char* input;
        const char* text;
        const char* attribute;
    };
    const Case cases[] = {
        {"", "", ""},
        {"plain value 1.0", "plain value 1.0", "plain value 1.0"},
        {"a&b", "a&amp;b", "a&amp;b"},
        {"<tag>", "&lt;tag&gt;", "&lt;tag&gt;"},
        {"say \"hi\"", "say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it's", "it's"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},  // already escaped text is escaped again
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        // A parser reads a raw CR as LF, and TAB, LF, CR in an attribute as spaces.
        {"line1\r\nline2", "line1&#13;\nline2", "line1&#13;&#10;line2"},
        {"a\tb", "a\tb", "a&#9;b"},
        {"\r", "&#13;", "&#13;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlEscape(c.input), c.text) << c.input;
        EXPECT_EQ(XmlEscapeAttribute(c.input), c.attribute) << c.input;
    }
}

TEST(XmlEscape, FindsControlBytesXmlCannotCarry) {
    struct Case {
        std::string_view text;
        std::size_t at;
    };
    constexpr auto kNone = std::string_view::npos;
    // TAB, LF, CR, DEL and UTF-8 bytes pass. Any other byte below 0x20, NUL included, is reported,
    // and when several appear the first index is returned, as with "\x0b\x0c" giving 0.
    const Case cases[] = {
        {"", kNone},
        {"tab\tlf\ncr\r", kNone},
        {"del\x7f \xc3\xa9", kNone},
        {"a\x01", 1},
        {"ab\x1f", 2},
        {std::string_view("\0x", 2), 0},
        {"\x0b\x0c", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FindUnsendableControl(c.text), c.at) << c.text;
}

}  // namespace
}  // namespace halyard
