// How device POSTs are recognised: by the namespace their prefixes are bound
// to, not by the text "cwmp:".
#include <gtest/gtest.h>

#include "cwmp/CwmpTags.h"
#include "cwmp/InformFields.h"

namespace halyard {
namespace {

std::string Soap(const std::string& declarations, const std::string& header,
                 const std::string& body) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"" + declarations +
           ">" + (header.empty() ? "" : "<s:Header>" + header + "</s:Header>") + "<s:Body>" + body +
           "</s:Body></s:Envelope>";
}

constexpr const char* kCwmp10 = " xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\"";

struct TagCase {
    const char* what;
    std::string body;
    bool inform, transferComplete, fault;
    std::string method;
    std::string prefix;
    std::optional<std::string> id;
};

TEST(CwmpTags, RecognisedByTheBoundNamespace) {
    const std::vector<TagCase> cases = {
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
    for (const TagCase& c : cases) {
        const CwmpTags tags = ReadCwmpTags(c.body);
        EXPECT_EQ(tags.inform, c.inform) << c.what;
        EXPECT_EQ(tags.transferComplete, c.transferComplete) << c.what;
        EXPECT_EQ(tags.fault, c.fault) << c.what;
        EXPECT_EQ(tags.method, c.method) << c.what;
        EXPECT_EQ(tags.prefix, c.prefix) << c.what;
        EXPECT_EQ(tags.id, c.id) << c.what;
    }
}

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

TEST(InformFields, ConnectionRequestUrlOfEitherDataModel) {
    const auto inform = [](const std::string& name, const std::string& value) {
        return Soap(kCwmp10, "",
                    "<cwmp:Inform><ParameterList><ParameterValueStruct><Name>X.Other</Name>"
                    "<Value>1</Value></ParameterValueStruct><ParameterValueStruct><Name>" +
                        name + "</Name><Value xsi:type=\"xsd:string\">" + value +
                        "</Value></ParameterValueStruct></ParameterList></cwmp:Inform>");
    };
    EXPECT_EQ(ReportedConnectionRequestUrl(
                  inform("InternetGatewayDevice.ManagementServer.ConnectionRequestURL",
                         "http://10.0.0.1:7547/cr?a=1&amp;b=2")),
              "http://10.0.0.1:7547/cr?a=1&b=2");
    EXPECT_EQ(ReportedConnectionRequestUrl(
                  inform("Device.ManagementServer.ConnectionRequestURL", "http://[fe80::1]/")),
              "http://[fe80::1]/");
    EXPECT_EQ(ReportedConnectionRequestUrl(inform("Device.ManagementServer.URL", "http://a/")), "");
    EXPECT_EQ(ReportedConnectionRequestUrl("<not xml"), "");
}

}  // namespace
}  // namespace halyard
