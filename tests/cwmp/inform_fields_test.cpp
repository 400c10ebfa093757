// Who an Inform says it comes from, as devices in the field write it.
#include <gtest/gtest.h>

#include "cwmp/InformFields.h"

namespace halyard {
namespace {

// Declares the cwmp prefix as cwmp-1-0; rest follows the DeviceId inside the Inform, for events
// and parameters.
std::string Inform(const std::string& deviceId, const std::string& rest = "") {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\"><soap:Body><cwmp:Inform><DeviceId>" +
           deviceId + "</DeviceId>" + rest + "</cwmp:Inform></soap:Body></soap:Envelope>";
}

// The identity joins OUI, ProductClass and SerialNumber with dashes. A missing or empty product
// class is dropped, as in "00D09E-A1". Without a serial number the identity is "". Prefixed
// elements are read by local name, and blanks, tabs and newlines around texts are trimmed.
TEST(InformFields, IdentityIsOuiProductClassSerial) {
    const struct {
        const char* name;
        std::string body;
        const char* identity;
    } cases[] = {
        {"all three",
         Inform("<Manufacturer>Acme</Manufacturer><OUI>00D09E</OUI><ProductClass>VDSLGateway"
                "</ProductClass><SerialNumber>ALPHA001</SerialNumber>"),
         "00D09E-VDSLGateway-ALPHA001"},
        {"no product class", Inform("<OUI>00D09E</OUI><SerialNumber>ALPHA001</SerialNumber>"),
         "00D09E-ALPHA001"},
        {"empty product class",
         Inform("<OUI>00D09E</OUI><ProductClass></ProductClass><SerialNumber>A1</SerialNumber>"),
         "00D09E-A1"},
        {"no serial number", Inform("<OUI>00D09E</OUI><ProductClass>X</ProductClass>"), ""},
        {"prefixed elements",
         Inform("<cwmp:OUI>00D09E</cwmp:OUI><cwmp:SerialNumber>S9</cwmp:SerialNumber>"),
         "00D09E-S9"},
        {"blanks around texts", Inform("<OUI> 00D09E\n</OUI><SerialNumber>\tS9 </SerialNumber>"),
         "00D09E-S9"},
        {"not XML", "<cwmp:Inform><DeviceId><OUI>1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadInformDetails(c.body).identity(), c.identity);
    }
}

// Device texts end up in log lines, a table and the settings file: one
// line each, bounded.
TEST(InformFields, TextsAreBoundedAndOnOneLine) {
    // The serial holds an escape byte, a newline and 1000 'y's, more than the limit on a kept
    // text.
    const std::string serial = "S\x1b[2J\nX" + std::string(1000, 'y');
    const InformDetails details = ReadInformDetails(
        Inform("<OUI>00D09E</OUI><SerialNumber>" + serial + "</SerialNumber>",
               "<Event><EventStruct><EventCode>6 CONNECTION REQUEST</EventCode></EventStruct>"
               "<EventStruct><EventCode>2 PERIODIC</EventCode></EventStruct></Event>"
               "<ParameterList><ParameterValueStruct><Name>Device.DeviceInfo.SoftwareVersion"
               "</Name><Value>1.2</Value></ParameterValueStruct><ParameterValueStruct><Name>"
               "Device.ManagementServer.ConnectionRequestURL</Name><Value>http://192.0.2.7:7547/"
               "cr</Value></ParameterValueStruct></ParameterList>"));
    ASSERT_TRUE(details.wellFormed);
    // The serial is cut to exactly kLongestInformText.
    EXPECT_EQ(details.serialNumber.size(), kLongestInformText);
    // The escape byte and the newline each become '?', so the start reads S?[2J?X.
    EXPECT_EQ(details.serialNumber.substr(0, 7), "S?[2J?X");
    // Event codes are joined with ", " in document order.
    EXPECT_EQ(details.eventsText(), "6 CONNECTION REQUEST, 2 PERIODIC");
    // hasEvent matches without regard to letter case.
    EXPECT_TRUE(details.hasEvent("6 connection request"));
    EXPECT_EQ(details.softwareVersion, "1.2");
    EXPECT_EQ(details.connectionRequestUrl, "http://192.0.2.7:7547/cr");
}

TEST(InformFields, IdentitiesCompareWithoutLetterCase) {
    // Only letter case may differ: a different serial makes a different device.
    EXPECT_TRUE(SameDeviceIdentity("00d09e-Box-A1", "00D09E-Box-A1"));
    EXPECT_FALSE(SameDeviceIdentity("00D09E-Box-A1", "00D09E-Box-A2"));
}

}  // namespace
}  // namespace halyard
