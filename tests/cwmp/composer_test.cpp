/*
 * Checks the SOAP envelopes that the composer builds for the ACS side of CWMP. It covers the
 * namespace declarations on the opening tag and the encodingStyle on Body, and the SOAP-ENC array
 * types with their element counts. It checks that operator-typed texts are XML-escaped while
 * prebuilt request elements and IDs pass through as they are. It also checks that line ends and
 * tabs survive a pugixml parse, and how CommandKeyOf picks a key. Each test calls a composer
 * function directly and inspects the returned string, either by substring search or by parsing it.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "cwmp/CwmpComposer.h"

namespace halyard {
namespace {

// The envelope schema takes no attribute of its own namespace on Envelope: the
// encoding style is declared on Body, where it may stand.
TEST(Composer, EncodingStyleStandsOnTheBody) {
    EXPECT_EQ(cwmp::EnvelopeOpeningTag(),
              "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\">");
    // Reboot stands in for any full message: the search pins both the attribute on Body and that
    // the method element follows Body at once.
    EXPECT_NE(cwmp::Reboot().find("<SOAP-ENV:Body SOAP-ENV:encodingStyle="
                                  "\"http://schemas.xmlsoap.org/soap/encoding/\"><cwmp:Reboot>"),
              std::string::npos);
}

// Every array names its type with the prefix the envelope declares for the SOAP
// encoding: a strict parser refuses an undeclared one.
TEST(Composer, ArraysUseTheDeclaredEncodingPrefix) {
    const std::string messages[] = {
        cwmp::GetParameterValues("A."),
        cwmp::GetParameterValuesByName({"A.B", "A.C"}, 0, 2),
        cwmp::SetParameterValues("A.B", "xsd:string", "v"),
        cwmp::SetParameterValues({{"A.B", "xsd:string", "v"}, {"A.C", "xsd:int", "1"}}),
        cwmp::GetParameterAttributes("A."),
        cwmp::SetParameterAttributes({{"A.B", 1, true, {"Subscriber"}}}),
        cwmp::GetRPCMethodsResponse("7"),
    };
    for (const std::string& message : messages) {
        // Each message must declare its array type with the SOAP-ENC prefix, and none may use a
        // "soap:" prefix, which the opening tag never declares.
        EXPECT_NE(message.find(" SOAP-ENC:arrayType=\""), std::string::npos) << message;
        EXPECT_EQ(message.find("soap:"), std::string::npos) << message;
    }
    // Three names with the arguments 1 and 2 must give xsd:string[2]: the declared size follows
    // those arguments, not the full list passed.
    EXPECT_NE(cwmp::GetParameterValuesByName({"A.B", "A.C", "A.D"}, 1, 2)
                  .find("<ParameterNames SOAP-ENC:arrayType=\"xsd:string[2]\">"),
              std::string::npos);
}

TEST(Composer, OperatorTextsAreEscapedRequestElementsAndIdAreNot) {
    // The path's <, & and > must come out as entity references, so a typed path cannot break the
    // element.
    const std::string names = cwmp::GetParameterNames("A.<&>.");
    EXPECT_NE(names.find("<ParameterPath>A.&lt;&amp;&gt;.</ParameterPath>"), std::string::npos);
    const std::string set = cwmp::SetParameterValues("N&", "xsd:\"x\"", "v<");
    // The type goes into an attribute, so its quotes must become &quot; as well as the text being
    // escaped.
    EXPECT_NE(set.find("<Name>N&amp;</Name><Value xsi:type=\"xsd:&quot;x&quot;\">v&lt;</Value>"),
              std::string::npos);
    // Download takes a prebuilt request element and inserts it as it stands: its existing &amp;
    // must not be escaped a second time.
    const std::string download = cwmp::Download("<cwmp:Download>a&amp;b</cwmp:Download>");
    EXPECT_NE(download.find("\"><cwmp:Download>a&amp;b</cwmp:Download></SOAP-ENV:Body>"),
              std::string::npos);
    // The ID is placed raw: "id&1" appears without escaping.
    EXPECT_NE(cwmp::InformResponse("id&1").find(">id&1</cwmp:ID>"), std::string::npos);
}

// What the device's parser reads back is exactly what the operator typed,
// line ends and tabs included.
TEST(Composer, LineEndsAndTabsReachTheDeviceUnchanged) {
    // CRLF, a lone CR, a leading tab and a trailing LF: an XML parser turns raw CR and CRLF into
    // LF and tabs in attribute values into spaces, so these must be encoded to survive.
    const std::string texts[] = {"line1\r\nline2", "cr\ronly", "\tlead\n", "plain"};
    for (const std::string& text : texts) {
        // The same text as name, as type suffix and as value checks both element text and
        // attribute value.
        const std::string envelope = cwmp::SetParameterValues(text, "xsd:" + text, text);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(envelope.data(), envelope.size())) << envelope;
        const pugi::xml_node set = doc.first_element_by_path(
            "SOAP-ENV:Envelope/SOAP-ENV:Body/cwmp:SetParameterValues/ParameterList/"
            "ParameterValueStruct");
        EXPECT_EQ(set.child("Name").text().get(), text);
        EXPECT_EQ(set.child("Value").text().get(), text);
        EXPECT_EQ(set.child("Value").attribute("xsi:type").value(), "xsd:" + text);
        // GetParameterNames' path is checked the same way, reloading the same document object.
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
    // Each case gives the request, the previous key and the result: a key in the request wins; an
    // empty CommandKey gives "" even over "old"; with no CommandKey the previous key is kept, but
    // only up to a '<' ("cut<here" gives "cut"); of two keys the first counts; an unterminated one
    // reads to the end of the text.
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
