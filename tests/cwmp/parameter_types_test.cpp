#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cwmp/ParameterTypes.h"

namespace halyard {
namespace {

TEST(ParameterTypes, NamesAreExactAndTheLastTypeWins) {
    ParameterTypes types;
    types.set("A.B", "xsd:int");
    types.set("a.b", "xsd:string");
    types.set("", "xsd:boolean");
    types.set("A.B", "xsd:unsignedInt");
    EXPECT_EQ(types.find("A.B"), "xsd:unsignedInt");
    EXPECT_EQ(types.find("a.b"), "xsd:string");
    EXPECT_EQ(types.find(""), "xsd:boolean");
    EXPECT_EQ(types.find("A.C"), std::nullopt);
    EXPECT_EQ(types.size(), 3u);
}

TEST(ParameterTypes, ManyNamesAndManyDistinctTypes) {
    // More type texts than are tried one by one, and enough names to regrow.
    ParameterTypes types;
    for (int i = 0; i < 5000; ++i) {
        types.set("N." + std::to_string(i), "t" + std::to_string(i % 40));
    }
    types.edit([](ParameterTypes::Writer& w) { w.set("N.7", "xsd:dateTime"); });
    EXPECT_EQ(types.size(), 5000u);
    EXPECT_EQ(types.find("N.0"), "t0");
    EXPECT_EQ(types.find("N.4999"), "t39");
    EXPECT_EQ(types.find("N.7"), "xsd:dateTime");
    EXPECT_EQ(types.find("N.47"), "t7");
}

TEST(ParameterTypes, ATypeNoNameHasAnyMoreMakesRoomForANewOne) {
    // A device sending a new type text for the same name each time: every
    // answer stays right, and the texts no name has are given up.
    ParameterTypes types;
    types.set("Keep", "kept");
    for (int i = 0; i < 1000; ++i) {
        types.set("A.B", "type" + std::to_string(i));
        ASSERT_EQ(types.find("A.B"), "type" + std::to_string(i));
    }
    EXPECT_EQ(types.find("Keep"), "kept");
    EXPECT_EQ(types.size(), 2u);
}

TEST(ParameterTypes, LongNamesAndTypes) {
    ParameterTypes types;
    const std::string longName(100000, 'n');
    const std::string longType(3000, 't');
    types.set(longName, longType);
    types.set("short", "x");
    EXPECT_EQ(types.find(longName), longType);
    EXPECT_EQ(types.find(longName.substr(1)), std::nullopt);
    EXPECT_EQ(types.find("short"), "x");
}

}  // namespace
}  // namespace halyard
