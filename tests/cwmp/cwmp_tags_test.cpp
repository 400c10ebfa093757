// How device POSTs are recognised: by the namespace their prefixes are bound
// to, not by the text "cwmp:".
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "cwmp/CwmpTags.h"
#include "cwmp/InformFields.h"

namespace halyard {
namespace {

// Binds prefix s to the SOAP envelope namespace; extra declarations go inside the Envelope start
// tag, and the Header is left out when header is empty.
std::string Soap(const std::string& declarations, const std::string& header,
                 const std::string& body) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"" + declarations +
           ">" + (header.empty() ? "" : "<s:Header>" + header + "</s:Header>") + "<s:Body>" + body +
           "</s:Body></s:Envelope>";
}

// Begins with a blank so it can be appended straight after the s declaration.
constexpr const char* kCwmp10 = " xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\"";

// One expected value per CwmpTags field; what labels failures. An id of nullopt means no ID
// element was found, while "" means one was found with no text.
struct TagCase {
    const char* what;
    std::string body;
    bool inform, transferComplete, fault;
    std::string method;
    std::string prefix;
    std::optional<std::string> id;
};

// Where no CWMP element is recognised, prefix is expected as "cwmp", even with no body at all; the
// default-namespace case expects "". A SOAP Fault sets fault with an empty method and takes the
// prefix from the detail's z:Fault. The unterminated case expects inform true with an empty
// method.
std::vector<TagCase> TagCases() {
    return {
        {"the usual cwmp prefix",
         Soap(kCwmp10, "<cwmp:ID s:mustUnderstand=\"1\">7</cwmp:ID>",
              "<cwmp:Inform><X/></cwmp:Inform>"),
         true, false, false, "Inform", "cwmp", "7"},
        {"a prefix of the device's own bound to 1-2",
         Soap(" xmlns:ns=\"urn:dslforum-org:cwmp-1-2\"", "<ns:ID>a b</ns:ID>",
              "<ns:TransferComplete><CommandKey>K</CommandKey></ns:TransferComplete>"),
         false, true, false, "TransferComplete", "ns", "a b"},
        {"single quotes and blanks around the equals sign",
         Soap(" xmlns:c4 = 'urn:dslforum-org:cwmp-1-4'", "", "<c4:GetParameterValuesResponse/>"),
         false, false, false, "GetParameterValuesResponse", "c4", std::nullopt},
        {"a prefix bound to nothing is not CWMP", Soap(kCwmp10, "", "<cw:Inform></cw:Inform>"),
         false, false, false, "", "cwmp", std::nullopt},
        {"a prefix bound to another namespace is not CWMP",
         Soap(" xmlns:x=\"urn:example:other\"", "", "<x:Inform></x:Inform>"), false, false, false,
         "", "cwmp", std::nullopt},
        {"the CWMP namespace as the default one",
         Soap("", "", "<Inform xmlns=\"urn:dslforum-org:cwmp-1-1\"><X/></Inform>"), true, false,
         false, "Inform", "", std::nullopt},
        {"a SOAP fault carries the CWMP fault in its detail",
         Soap(" xmlns:z=\"urn:dslforum-org:cwmp-1-0\"", "<z:ID>acs:Reboot</z:ID>",
              "<s:Fault><faultcode>Client</faultcode><detail><z:Fault><FaultCode>9002"
              "</FaultCode></z:Fault></detail></s:Fault>"),
         false, false, true, "", "z", "acs:Reboot"},
        {"a request of the device's own, after a comment",
         Soap(kCwmp10, "<cwmp:ID>r1</cwmp:ID>", "<!-- ask --><cwmp:GetRPCMethods/>"), false, false,
         false, "GetRPCMethods", "cwmp", "r1"},
        {"an ID start tag that never ends reads as an empty ID", "<cwmp:Inform><cwmp:ID", true,
         false, false, "", "cwmp", ""},
        {"no body at all", "", false, false, false, "", "cwmp", std::nullopt},
        {"an empty Body", Soap(kCwmp10, "", ""), false, false, false, "", "cwmp", std::nullopt},
    };
}

TEST(CwmpTags, RecognisedByTheBoundNamespace) {
    for (const TagCase& c : TagCases()) {
        const CwmpTags tags = ReadCwmpTags(c.body);
        EXPECT_EQ(tags.inform, c.inform) << c.what;
        EXPECT_EQ(tags.transferComplete, c.transferComplete) << c.what;
        EXPECT_EQ(tags.fault, c.fault) << c.what;
        EXPECT_EQ(tags.method, c.method) << c.what;
        EXPECT_EQ(tags.prefix, c.prefix) << c.what;
        EXPECT_EQ(tags.id, c.id) << c.what;
    }
}

// Compares field by field first so a failure names the differing field.
void ExpectSameTags(const CwmpTags& read, const CwmpTags& expected, const std::string& what) {
    EXPECT_EQ(read.inform, expected.inform) << what;
    EXPECT_EQ(read.transferComplete, expected.transferComplete) << what;
    EXPECT_EQ(read.fault, expected.fault) << what;
    EXPECT_EQ(read.method, expected.method) << what;
    EXPECT_EQ(read.prefix, expected.prefix) << what;
    EXPECT_EQ(read.id, expected.id) << what;
    // And any field added later.
    EXPECT_TRUE(read == expected) << what;
}

// A body scanned piece by piece as it came reads as the whole body read at
// once, wherever the pieces were cut (through a tag's text, too), and so
// does its start alone, as when a zero byte ends the body early.
TEST(CwmpTagScan, ReadsAsTheWholeBody) {
    std::vector<std::pair<std::string, std::string>> bodies;
    for (const TagCase& c : TagCases()) bodies.emplace_back(c.what, c.body);
    std::string crowded = Soap(kCwmp10, "<cwmp:ID>c</cwmp:ID>", "<cwmp:Inform>");
    // 1500 Event tags inside the Inform: the label says the scan keeps fewer tags than this, yet
    // its result must still match a whole read.
    for (int i = 0; i < 1500; ++i) crowded += "<cwmp:Event/>";
    bodies.emplace_back("more tags than are kept", crowded + "</cwmp:Inform>");
    // The m prefix is declared on the Fault element itself, after 300 blanks, so its namespace is
    // only known well into the body.
    bodies.emplace_back(
        "the method's own declaration, late in the body",
        Soap("", "", std::string(300, ' ') + "<m:Fault xmlns:m=\"urn:dslforum-org:cwmp-1-2\"/>"));
    for (const auto& [what, body] : bodies) {
        // Piece sizes 1, 2, 5 and 7 cut through tag names and texts at varied places; body.size()
        // feeds the whole body in one call.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5},
                                        std::size_t{7}, std::size_t{64}, body.size()}) {
            CwmpTagScan scan;
            // Each call gets the whole prefix received so far, not only the new bytes: with pieces
            // of 5 and a 12-byte body, scan sees lengths 5, 10 and 12.
            for (std::size_t end = 0; end < body.size();) {
                end = std::min(body.size(), end + piece);
                scan.scan(std::string_view(body).substr(0, end));
            }
            const std::string label = what + ", pieces of " + std::to_string(piece);
            // After scanning, read is given the full body and must agree with a fresh whole read.
            ExpectSameTags(scan.read(body), ReadCwmpTags(body), label);
            // Also reads only a start of the already scanned body: half of it, and 3 bytes short
            // of the end. The min keeps the subtraction from wrapping on bodies under 3 bytes,
            // where the cut is 0.
            for (const std::size_t cut :
                 {body.size() / 2, body.size() - std::min<std::size_t>(3, body.size())}) {
                const std::string_view start = std::string_view(body).substr(0, cut);
                ExpectSameTags(scan.read(start), ReadCwmpTags(start),
                               label + ", cut at " + std::to_string(cut));
            }
        }
    }
}

// A body that came some other way, or was scanned only in part, is read
// whole.
TEST(CwmpTagScan, ABodyNotScannedWholeIsReadWhole) {
    const std::string header = "<cwmp:ID>9</cwmp:ID>";
    const std::string body =
        Soap(kCwmp10, header,
             "<s:Fault><detail><cwmp:Fault><FaultCode>9005</FaultCode></cwmp:Fault></detail>"
             "</s:Fault>");
    // A scan that saw nothing must still give the whole read.
    ExpectSameTags(CwmpTagScan().read(body), ReadCwmpTags(body), "never scanned");
    CwmpTagScan part;
    // Scans only up to the end of the header's ID element, so the Fault in the body is never
    // scanned; read must still find it.
    part.scan(std::string_view(body).substr(0, body.find(header) + header.size()));
    const CwmpTags tags = part.read(body);
    EXPECT_TRUE(tags.fault);
    EXPECT_EQ(tags.id, "9");
}

// 20,000 prefixes are all bound to CWMP, followed by 20,000 further tags; only the outcome is
// asserted, with p1 picked out among them.
TEST(CwmpTags, ManyDeclaredPrefixesStayCheap) {
    std::string declarations;
    for (int i = 0; i < 20000; ++i) {
        declarations += " xmlns:p" + std::to_string(i) + "=\"urn:dslforum-org:cwmp-1-0\"";
    }
    std::string body = Soap(declarations, "", "<p1:Inform/>");
    for (int i = 0; i < 20000; ++i) body += "<p1:x/>";
    const CwmpTags tags = ReadCwmpTags(body);
    EXPECT_TRUE(tags.inform);
    EXPECT_EQ(tags.prefix, "p1");
}

std::string ReportedUrl(const std::string& inform) {
    return ReadInformDetails(inform).connectionRequestUrl;
}

// X.Other comes first so the URL is not in the first struct read.
TEST(InformFields, ConnectionRequestUrlOfEitherDataModel) {
    const auto inform = [](const std::string& name, const std::string& value) {
        return Soap(kCwmp10, "",
                    "<cwmp:Inform><ParameterList><ParameterValueStruct><Name>X.Other</Name>"
                    "<Value>1</Value></ParameterValueStruct><ParameterValueStruct><Name>" +
                        name + "</Name><Value xsi:type=\"xsd:string\">" + value +
                        "</Value></ParameterValueStruct></ParameterList></cwmp:Inform>");
    };
    // The &amp; in the value must come back decoded as a plain &.
    EXPECT_EQ(ReportedUrl(inform("InternetGatewayDevice.ManagementServer.ConnectionRequestURL",
                                 "http://10.0.0.1:7547/cr?a=1&amp;b=2")),
              "http://10.0.0.1:7547/cr?a=1&b=2");
    EXPECT_EQ(
        ReportedUrl(inform("Device.ManagementServer.ConnectionRequestURL", "http://[fe80::1]/")),
        "http://[fe80::1]/");
    // Another ManagementServer parameter gives no URL, and text that is not XML gives "" rather
    // than failing.
    EXPECT_EQ(ReportedUrl(inform("Device.ManagementServer.URL", "http://a/")), "");
    EXPECT_EQ(ReportedUrl("<not xml"), "");
}

}  // namespace
}  // namespace halyard
