#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// Asked in the order the types were set, out of it, for names without a
// type, in other letter case: the ordered reader answers as find() does.
TEST(ParameterTypes, OrderedReaderAnswersAsFindDoes) {
    ParameterTypes types;
    for (int i = 0; i < 50; ++i) types.set("N." + std::to_string(i), "t" + std::to_string(i));
    types.set("N.3", "changed");
    const std::vector<std::pair<std::string, std::string>> asked = {
        {"N.0", "t0"},   {"N.1", "t1"},   {"Object.", ""}, {"N.2", "t2"}, {"N.3", "changed"},
        {"N.40", "t40"}, {"N.41", "t41"}, {"N.5", "t5"},   {"n.6", ""},   {"N.6", "t6"},
        {"N.49", "t49"}, {"N.50", ""},    {"N.0", "t0"},   {"N.1", "t1"}};
    ParameterTypes::OrderedReader reader(types);
    for (const auto& [name, type] : asked) EXPECT_EQ(reader.find(name), type) << name;
}

// An object is asked for between its parameters; one a device did give a
// type is still found.
TEST(ParameterTypes, OrderedReaderFindsATypedObject) {
    ParameterTypes types;
    types.set("A.1.X", "xsd:int");
    types.set("A.2.", "xsd:string");
    types.set("A.2.X", "xsd:int");
    ParameterTypes::OrderedReader reader(types);
    EXPECT_EQ(reader.find("A.2."), "xsd:string");
    EXPECT_EQ(reader.find("A.1."), "");
    EXPECT_EQ(reader.find("A.1.X"), "xsd:int");
    EXPECT_EQ(reader.find("A.3."), "");
    EXPECT_EQ(reader.find("A.2.X"), "xsd:int");
}

}  // namespace
}  // namespace halyard
