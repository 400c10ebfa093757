/*
 * Checks the two validators for device settings by comparing their results with tables of expected
 * values. DeviceNameProblem returns an empty string for an acceptable name and otherwise the
 * message to show, given the names already in use; IsValidCpePort says whether a port text is
 * usable.
 */
#include <gtest/gtest.h>

#include "store/DeviceNames.h"

namespace halyard {
namespace {

TEST(DeviceNames, AcceptsDistinctNames) {
    EXPECT_EQ(DeviceNameProblem("Gateway", {"Router", "Gateway 2"}), "");
    EXPECT_EQ(DeviceNameProblem("Gateway", {}), "");
}

TEST(DeviceNames, RefusesWhatTheStoreCannotKeepApart) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // "ROUTER" is refused with the existing spelling quoted, so the comparison with others ignores
    // letter case.
    const std::vector<std::string> others{"Router"};
    const std::vector<Case> cases{
        {"", "A device name cannot be empty."},
        {"Lab\\Router", "A device name cannot contain \"\\\"."},
        {"ROUTER",
         "A device named \"Router\" already exists. Device names must differ by more than "
         "letter case."},
        {"Router",
         "A device named \"Router\" already exists. Device names must differ by more "
         "than letter case."},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceNameProblem(c.name, others), c.expected) << c.name;
}

TEST(DeviceNames, CpePortMustBeAUsablePort) {
    // "80x" passes while "x80" fails, so only leading digits are read and what follows them is
    // ignored; zero, "00", 65536 and a number too long for any integer are refused.
    const std::vector<std::pair<std::string, bool>> cases{
        {"", false},    {"0", false},    {"00", false},    {"1", true},
        {"7547", true}, {"65535", true}, {"65536", false}, {"99999999999999999999", false},
        {"80x", true},  {"x80", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidCpePort(text), valid) << text;
}

}  // namespace
}  // namespace halyard
