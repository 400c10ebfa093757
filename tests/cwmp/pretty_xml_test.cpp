/*
 * Checks PrettyXml, which lays a whole XML document out one element per line with two spaces of
 * indent per depth, keeps entity references as written, and gives std::nullopt for text that is
 * not one complete well-formed document.
 */
#include <gtest/gtest.h>

#include "cwmp/PrettyXml.h"

namespace halyard {
namespace {

TEST(PrettyXml, OneElementPerLineIndentedWithEscapesKept) {
    const std::string wire =
        "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"urn:s\"><soap:Body>"
        "<cwmp:SetParameterValues><Name>A&amp;B</Name><Value a=\"&quot;x&quot;\">1 &lt; 2</Value>"
        "</cwmp:SetParameterValues></soap:Body></soap:Envelope>";
    EXPECT_EQ(PrettyXml(wire),
              "<?xml version=\"1.0\"?>\n"
              "<soap:Envelope xmlns:soap=\"urn:s\">\n"
              "  <soap:Body>\n"
              "    <cwmp:SetParameterValues>\n"
              "      <Name>A&amp;B</Name>\n"
              "      <Value a=\"&quot;x&quot;\">1 &lt; 2</Value>\n"
              "    </cwmp:SetParameterValues>\n"
              "  </soap:Body>\n"
              "</soap:Envelope>");
}

TEST(PrettyXml, NothingForWhatIsNotAWholeDocument) {
    // Empty input, text without markup, mismatched tags and an unclosed element each give no
    // result.
    for (const char* text : {"", "plain text", "<a><b></a>", "<a>cut off"}) {
        EXPECT_EQ(PrettyXml(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace halyard
