#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "cwmp/CwmpComposer.h"

namespace halyard {
namespace {

TEST(Composer, OpeningTagIs343Characters) {
    const std::string tag = cwmp::EnvelopeOpeningTag();
    EXPECT_EQ(tag.size(), 343u);
    EXPECT_NE(tag.find("\"  xmlns:SOAP-ENV=\""), std::string::npos);  // two blanks
}

TEST(Composer, OperatorTextsAreEscapedRequestElementsAndIdAreNot) {
    const std::string names = cwmp::GetParameterNames("A.<&>.");
    EXPECT_NE(names.find("<ParameterPath>A.&lt;&amp;&gt;.</ParameterPath>"), std::string::npos);
    const std::string set = cwmp::SetParameterValues("N&", "xsd:\"x\"", "v<");
    EXPECT_NE(set.find("<Name>N&amp;</Name><Value xsi:type=\"xsd:&quot;x&quot;\">v&lt;</Value>"),
              std::string::npos);
    const std::string download = cwmp::Download("<cwmp:Download>a&amp;b</cwmp:Download>");
    EXPECT_NE(
        download.find("<SOAP-ENV:Body><cwmp:Download>a&amp;b</cwmp:Download></SOAP-ENV:Body>"),
        std::string::npos);
    EXPECT_NE(cwmp::InformResponse("id&1").find(">id&1</cwmp:ID>"), std::string::npos);
}

// What the device's parser reads back is exactly what the operator typed,
// line ends and tabs included.
TEST(Composer, LineEndsAndTabsReachTheDeviceUnchanged) {
    const std::string texts[] = {"line1\r\nline2", "cr\ronly", "\tlead\n", "plain"};
    for (const std::string& text : texts) {
        const std::string envelope = cwmp::SetParameterValues(text, "xsd:" + text, text);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(envelope.data(), envelope.size())) << envelope;
        const pugi::xml_node set = doc.first_element_by_path(
            "SOAP-ENV:Envelope/SOAP-ENV:Body/cwmp:SetParameterValues/ParameterList/"
            "ParameterValueStruct");
        EXPECT_EQ(set.child("Name").text().get(), text);
        EXPECT_EQ(set.child("Value").text().get(), text);
        EXPECT_EQ(set.child("Value").attribute("xsi:type").value(), "xsd:" + text);
        const std::string path = cwmp::GetParameterNames(text);
        ASSERT_TRUE(doc.load_buffer(path.data(), path.size())) << path;
        EXPECT_EQ(doc.first_element_by_path("SOAP-ENV:Envelope/SOAP-ENV:Body/"
                                            "cwmp:GetParameterNames/ParameterPath")
                      .text()
                      .get(),
                  text);
    }
}

TEST(Composer, CommandKeyOfTheRequestSent) {
    struct Case {
        const char* request;
        const char* previous;
        const char* expected;
    };
    const Case cases[] = {
        {"<cwmp:Download><CommandKey>K1</CommandKey></cwmp:Download>", "", "K1"},
        {"<cwmp:Download><CommandKey></CommandKey></cwmp:Download>", "old", ""},
        {"<cwmp:Download><URL>u</URL></cwmp:Download>", "", ""},
        {"<cwmp:Download><URL>u</URL></cwmp:Download>", "kept", "kept"},
        {"<cwmp:Download><URL>u</URL></cwmp:Download>", "cut<here", "cut"},
        {"<CommandKey>first</CommandKey><CommandKey>second</CommandKey>", "", "first"},
        {"<CommandKey>unterminated", "", "unterminated"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cwmp::CommandKeyOf(c.request, c.previous), c.expected) << c.request;
    }
}

}  // namespace
}  // namespace halyard
