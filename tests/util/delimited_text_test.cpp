// Delimited text read back: whatever AppendDelimitedField wrote comes back
// field for field, line breaks inside quotes included.
#include <gtest/gtest.h>

#include "util/DelimitedText.h"

namespace halyard {
namespace {

// Fields hold the separator, quotes, tab, a lone CR, a lone LF and CRLF, plus empty fields and a
// field of two quote characters. These are the cases where quoting decides whether a field
// survives.
TEST(DelimitedText, WhatIsWrittenIsReadBackFieldForField) {
    const std::vector<std::vector<std::string>> records = {
        {"Name", "Value"},
        {"plain", ""},
        {"a,b", "say \"hi\""},
        {"tab\there", "cr\ronly"},
        {"lf\nonly", "crlf\r\nline"},
        {"", "\"\""},
    };
    // Tab is also a separator here, so "tab\there" must come back whole both when it is the
    // separator and when it is plain data.
    for (const char separator : {',', '\t'}) {
        std::string text;
        for (const auto& record : records) {
            for (std::size_t i = 0; i < record.size(); ++i) {
                if (i > 0) text += separator;
                AppendDelimitedField(text, record[i], separator);
            }
            // Records end in CRLF, the same bytes that appear inside "crlf\r\nline". The reader
            // must use quoting to tell a record break from field content.
            text += "\r\n";
        }
        std::vector<std::vector<std::string>> read;
        std::string error;
        ASSERT_TRUE(SplitDelimited(text, separator, read, &error)) << error;
        EXPECT_EQ(read, records) << "separator " << int(separator);
    }
}

TEST(DelimitedText, LineEndsByteOrderMarkAndAnUnendedQuote) {
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> records;
    };
    // A bare LF ends a record just like CRLF, and a leading UTF-8 byte order mark is dropped from
    // the first field. A trailing line break adds no empty record, and empty text gives no records
    // at all.
    const Case cases[] = {
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"\xEF\xBB\xBFName\r\n", {{"Name"}}},
        {"a,\r\n,b\r\n", {{"a", ""}, {"", "b"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> read;
        std::string error;
        ASSERT_TRUE(SplitDelimited(c.text, ',', read, &error)) << c.text;
        EXPECT_EQ(read, c.records) << c.text;
    }
    std::vector<std::vector<std::string>> read;
    std::string error;
    // The quote opens on the second line and never closes, so SplitDelimited returns false. The
    // error names the line where the quote opened, not the last line.
    EXPECT_FALSE(SplitDelimited("a\n\"b\nc", ',', read, &error));
    EXPECT_EQ(error, "a quoted field opened on line 2 never ends");
}

}  // namespace
}  // namespace halyard
