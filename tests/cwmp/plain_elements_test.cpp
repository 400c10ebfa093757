/*
 * Checks ReadPlainElements, which reads a slice of ParameterValueStruct or ParameterInfoStruct
 * elements into name, second-field and type texts and returns whether the slice was in the one
 * plain layout it handles. The Read helper runs it and turns each element's fields into strings in
 * order, so a whole slice is compared at once. One table of cases must read with the result true.
 * The other holds whatever a parser would read differently from the raw bytes, or any other
 * layout, and must come back false with no elements at all.
 */
#include "cwmp/PlainElements.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace halyard {
namespace {

using Fields = std::tuple<std::string, std::string, std::string>;  // name, second, type

// values picks the list kind: true reads ParameterValueStruct with Value and its xsi:type, false
// reads ParameterInfoStruct with Writable as the second field and an empty type. plain must point
// at a bool; it receives the reader's result.
std::vector<Fields> Read(const std::string& slice, bool values, bool* plain) {
    std::vector<PlainElement> elements;
    *plain = ReadPlainElements(slice, values, elements);
    // One tuple per element, in the order the reader gave them, so order and count are checked
    // along with the texts.
    std::vector<Fields> fields;
    for (const PlainElement& e : elements) {
        fields.emplace_back(std::string(e.name), std::string(e.second), std::string(e.type));
    }
    return fields;
}

// One value element in the exact usual layout, reused as a plain slice and, cut short or joined
// with text, as a refused one.
const std::string kVal =
    "<ParameterValueStruct><Name>A.B</Name><Value xsi:type=\"xsd:int\">5</Value>"
    "</ParameterValueStruct>";

TEST(PlainElements, ReadsElementsWrittenAsDevicesMostlyWriteThem) {
    const struct {
        const char* what;
        std::string slice;
        bool values;
        std::vector<Fields> expected;
    } cases[] = {
        {"a value with its type", kVal, true, {{"A.B", "5", "xsd:int"}}},
        {"a value without a type",
         "<ParameterValueStruct><Name>A.C</Name><Value>x</Value></ParameterValueStruct>",
         true,
         {{"A.C", "x", ""}}},
        {"white space between the tags",
         "\n <ParameterValueStruct>\n\t<Name>A.B</Name> <Value>1</Value>\r\n"
         "</ParameterValueStruct>\n" +
             kVal + " ",
         true,
         {{"A.B", "1", ""}, {"A.B", "5", "xsd:int"}}},
        {"empty texts and type",
         "<ParameterValueStruct><Name></Name><Value xsi:type=\"\"></Value></ParameterValueStruct>",
         true,
         {{"", "", ""}}},
        {"texts as they stand: '>', blanks, tabs, line feeds, 8-bit bytes",
         "<ParameterValueStruct><Name> A.B </Name><Value xsi:type=\"a b>\">x>y\t\n\xff "
         "</Value></ParameterValueStruct>",
         true,
         {{" A.B ", "x>y\t\n\xff ", "a b>"}}},
        {"names with their writable marks",
         "<ParameterInfoStruct><Name>A.</Name><Writable>0</Writable></ParameterInfoStruct>"
         "<ParameterInfoStruct><Name>A.B</Name><Writable> true </Writable></ParameterInfoStruct>",
         false,
         {{"A.", "0", ""}, {"A.B", " true ", ""}}},
        {"nothing but white space", " \n", true, {}},
    };
    // plain starts false, so a passing case shows the reader itself reported the slice as plain;
    // texts are compared byte for byte, including the blanks and 8-bit bytes kept inside them.
    for (const auto& c : cases) {
        bool plain = false;
        EXPECT_EQ(Read(c.slice, c.values, &plain), c.expected) << c.what;
        EXPECT_TRUE(plain) << c.what;
    }
}

// Whatever a parser would read differently from the bytes, or any layout
// but the usual one, leaves the slice to the parser.
TEST(PlainElements, LeavesEverythingElseToTheParser) {
    // open and close frame a value element around the part each case varies.
    const std::string open = "<ParameterValueStruct><Name>A.B</Name>";
    const std::string close = "</ParameterValueStruct>";
    const struct {
        const char* what;
        std::string slice;
        bool values;
    } cases[] = {
        {"a reference in a name",
         "<ParameterValueStruct><Name>A.&amp;</Name><Value>1</Value>" + close, true},
        {"a reference in a value", open + "<Value>&lt;</Value>" + close, true},
        {"a reference in a type", open + "<Value xsi:type=\"&quot;\">1</Value>" + close, true},
        {"a CR in a text", open + "<Value>a\rb</Value>" + close, true},
        {"a tab in a type", open + "<Value xsi:type=\"a\tb\">1</Value>" + close, true},
        {"CDATA", open + "<Value><![CDATA[x]]></Value>" + close, true},
        {"a comment", open + "<!-- c --><Value>1</Value>" + close, true},
        {"another attribute", open + "<Value xsi:type=\"a\" b=\"c\">1</Value>" + close, true},
        {"another prefix", open + "<Value xs:type=\"a\">1</Value>" + close, true},
        {"two blanks before the type", open + "<Value  xsi:type=\"a\">1</Value>" + close, true},
        {"a self-closing value", open + "<Value/>" + close, true},
        {"value before name", "<ParameterValueStruct><Value>1</Value><Name>A.B</Name>" + close,
         true},
        {"a child more", open + "<Value>1</Value><X/>" + close, true},
        {"an element inside the value", open + "<Value>1<X/></Value>" + close, true},
        {"prefixed names",
         "<ParameterValueStruct><cwmp:Name>A.B</cwmp:Name><Value>1</Value>" + close, true},
        {"other letter case",
         "<parametervaluestruct><Name>A.B</Name><Value>1</Value>"
         "</parametervaluestruct>",
         true},
        {"an attribute on the element",
         "<ParameterValueStruct a=\"1\"><Name>A.B</Name><Value>1</Value>" + close, true},
        {"text between elements", kVal + "x" + kVal, true},
        {"a cut element", kVal.substr(0, kVal.size() - 1), true},
        {"a values element in a names list", kVal, false},
        {"a names element in a values list",
         "<ParameterInfoStruct><Name>A.</Name><Writable>0</Writable></ParameterInfoStruct>", true},
    };
    for (const auto& c : cases) {
        // plain starts true so only a false from the reader passes. The expected empty list shows
        // a refused slice leaves nothing behind, even when elements before the odd part were in
        // plain layout, as in the case with text between two elements.
        bool plain = true;
        EXPECT_EQ(Read(c.slice, c.values, &plain), std::vector<Fields>{}) << c.what;
        EXPECT_FALSE(plain) << c.what;
    }
}

}  // namespace
}  // namespace halyard
