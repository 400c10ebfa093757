/*
 * Tests XmlEscape for element text and XmlEscapeAttribute for attribute values on the same inputs.
 * Both escape &, < and >, and only the attribute form escapes double quotes. Neither changes
 * apostrophes or UTF-8 bytes, and existing entities are escaped a second time.
 */
#include <gtest/gtest.h>

#include "session/XmlEscape.h"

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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlEscape(c.input), c.text) << c.input;
        EXPECT_EQ(XmlEscapeAttribute(c.input), c.attribute) << c.input;
    }
}

}  // namespace
}  // namespace halyard
