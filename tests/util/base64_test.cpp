/*
 * Tests DecodeBase64, which returns the decoded bytes or nullopt. Padding may be left out, and
 * spaces and CR LF are skipped. It refuses characters outside the alphabet, a single leftover
 * character, extra padding, padding at the start, data after padding and padding after a full
 * group.
 */
#include <gtest/gtest.h>

#include "util/Base64.h"

namespace halyard {
namespace {

TEST(Base64, DecodesValidAndRefusesGarbage) {
    struct Case {
        const char* input;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"YWNzOnB3", "acs:pw"},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"YQ", "a"},  // padding left out
        {"YWI", "ab"},
        {"YW Jj\r\nZA==", "abcd"},  // blanks and line breaks skipped
        {"", ""},
        {"////", "\xff\xff\xff"},
        {"!!!!", std::nullopt},
        {"YWJj*", std::nullopt},
        {"Y", std::nullopt},
        {"YQ=x", std::nullopt},
        {"YQ===", std::nullopt},
        {"=YQ", std::nullopt},
        {"YWJj=", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeBase64(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace halyard
