/*
 * Checks that the request builders produce exact CWMP XML for ping, download, upload and
 * traceroute elements, and that category, statistics, reboot and reset requests carry the expected
 * paths, captions and filters. Most tests are tables of labelled cases. Each case's label is
 * streamed into the failing expectation, so a mismatch names its case. The ping tests build their
 * expected bytes from a fixed head plus a tail assembled per case.
 */
#include <gtest/gtest.h>

#include "session/OperationRequests.h"
#include "store/Category.h"

namespace halyard {
namespace {

// Fixed opening of every expected ping element: an array declared as five structs, the first
// always setting DiagnosticsState to Requested; the other four come from PingTail.
const std::string kPingHead =
    "<cwmp:SetParameterValues><ParameterList SOAP-ENC:arrayType=\"cwmp:ParameterValueStruct[5]\">"
    "<ParameterValueStruct><Name>InternetGatewayDevice.IPPingDiagnostics.DiagnosticsState</Name>"
    "<Value xsi:type=\"xsd:string\">Requested</Value></ParameterValueStruct>";

// Builds the four remaining ping structs in a fixed order: Host as xsd:string, then
// NumberOfRepetitions, Timeout and DataBlockSize as xsd:unsignedInt. It then closes the list with
// a ParameterKey of null. Values are pasted verbatim, so a caller passes text already escaped.
std::string PingTail(const std::string& host, const std::string& reps, const std::string& timeout,
                     const std::string& size) {
    // Wraps one value in a ParameterValueStruct under the IPPingDiagnostics object, with the given
    // xsi:type.
    auto s = [](const std::string& name, const std::string& type, const std::string& value) {
        return "<ParameterValueStruct><Name>InternetGatewayDevice.IPPingDiagnostics." + name +
               "</Name><Value xsi:type=\"" + type + "\">" + value +
               "</Value></ParameterValueStruct>";
    };
    return s("Host", "xsd:string", host) + s("NumberOfRepetitions", "xsd:unsignedInt", reps) +
           s("Timeout", "xsd:unsignedInt", timeout) + s("DataBlockSize", "xsd:unsignedInt", size) +
           "</ParameterList><ParameterKey>null</ParameterKey></cwmp:SetParameterValues>";
}

// A PingSettings given only a host gets 4, 4000 and 32 for the other fields. An emptied field is
// sent empty rather than refilled with its default. The host is escaped, so "a<b&c" is sent as
// "a&lt;b&amp;c".
TEST(PingElement, ExactBytes) {
    struct Case {
        const char* what;
        PingSettings settings;
        std::string expected;
    };
    const Case cases[] = {
        {"initial values",
         {"192.168.1.10"},
         kPingHead + PingTail("192.168.1.10", "4", "4000", "32")},
        {"emptied repetitions",
         {"10.0.0.1", "", "4000", "32"},
         kPingHead + PingTail("10.0.0.1", "", "4000", "32")},
        {"escaped host",
         {"a<b&c", "4", "4000", "32"},
         kPingHead + PingTail("a&lt;b&amp;c", "4", "4000", "32")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildPingElement(c.settings), c.expected) << c.what;
    }
}

TEST(DownloadElement, ExactBytes) {
    struct Case {
        const char* what;
        DownloadSettings settings;
        std::string expected;
    };
    DownloadSettings initial;
    initial.commandKey = "123";
    // Each variant copies the initial settings, so it differs only in the fields assigned after
    // the copy.
    DownloadSettings emptiedTarget = initial;
    emptiedTarget.targetName = "";
    DownloadSettings typed = initial;
    typed.fileType = "X ACME fw";
    typed.url = "http://h/f?a=1&b=2";
    typed.targetName = "image.bin";
    typed.username = "u";
    typed.password = "p<w>";
    // A size of "auto" is sent as typed, not turned into a number; the expected URL and password
    // show & < > escaped.
    typed.size = "auto";
    typed.delay = "5";
    const Case cases[] = {
        {"initial state: no target name, no URLs to go to", initial,
         "<cwmp:Download><CommandKey>123</CommandKey><FileType>1 Firmware Upgrade Image</FileType>"
         "<URL>http://</URL><Username></Username><Password></Password><FileSize>0</FileSize>"
         "<TargetFileName></TargetFileName><DelaySeconds>0</DelaySeconds>"
         "<SuccessURL></SuccessURL><FailureURL></FailureURL></cwmp:Download>"},
        {"emptied target name is sent empty", emptiedTarget,
         "<cwmp:Download><CommandKey>123</CommandKey><FileType>1 Firmware Upgrade Image</FileType>"
         "<URL>http://</URL><Username></Username><Password></Password><FileSize>0</FileSize>"
         "<TargetFileName></TargetFileName><DelaySeconds>0</DelaySeconds>"
         "<SuccessURL></SuccessURL><FailureURL></FailureURL></cwmp:Download>"},
        {"typed values, size in other case sent as typed, escaped", typed,
         "<cwmp:Download><CommandKey>123</CommandKey><FileType>X ACME fw</FileType>"
         "<URL>http://h/f?a=1&amp;b=2</URL><Username>u</Username><Password>p&lt;w&gt;</Password>"
         "<FileSize>auto</FileSize><TargetFileName>image.bin</TargetFileName>"
         "<DelaySeconds>5</DelaySeconds><SuccessURL></SuccessURL><FailureURL></FailureURL>"
         "</cwmp:Download>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildDownloadElement(c.settings), c.expected) << c.what;
    }
}

// Whether the instance is appended after a space follows UploadTypeTakesInstance for the file
// type. An instance "7" left over from type 3 is dropped once the type is back to 1. Type 3 with
// an empty instance gets no trailing space.
TEST(UploadElement, InstanceRules) {
    struct Case {
        const char* what;
        std::string fileType;
        std::string instance;
        std::string expectedType;
    };
    const Case cases[] = {
        {"type 1", "1 Vendor Configuration File", "", "1 Vendor Configuration File"},
        {"type 4 with instance", "4 Vendor Log File", "2", "4 Vendor Log File 2"},
        {"type 3 without instance", "3 Vendor Configuration File", "",
         "3 Vendor Configuration File"},
        {"instance left from type 3, back to type 1", "1 Vendor Configuration File", "7",
         "1 Vendor Configuration File"},
    };
    for (const auto& c : cases) {
        UploadSettings s;
        s.commandKey = "9";
        s.fileType = c.fileType;
        s.instance = c.instance;
        // Unlike Download, the Upload element carries no FileSize, TargetFileName or result URLs:
        // only CommandKey, FileType, URL, Username, Password and DelaySeconds.
        EXPECT_EQ(BuildUploadElement(s, UploadTypeTakesInstance(c.fileType)),
                  "<cwmp:Upload><CommandKey>9</CommandKey><FileType>" + c.expectedType +
                      "</FileType><URL>http://</URL><Username></Username><Password></Password>"
                      "<DelaySeconds>0</DelaySeconds></cwmp:Upload>")
            << c.what;
    }
}

// An exact "Extract From URL" target is sent as an empty TargetFileName. A lowercase spelling, or
// one with a trailing space, is sent as typed. The vendor file type is escaped like any element
// text, with quotes left as they are.
TEST(DownloadElement, VendorTypeAndTargetCase) {
    struct Case {
        const char* what;
        std::string fileType;
        std::string targetName;
        std::string expectedMiddle;
        std::string expectedTarget;
    };
    // The vendor dialog makes "X " + vendor + " " + identifier; element text
    // keeps quotes as they are and escapes & < >.
    const Case cases[] = {
        {"vendor type with characters to escape", "X A&B <7>", "Extract From URL",
         "<FileType>X A&amp;B &lt;7&gt;</FileType><URL>http://</URL>", ""},
        {"quote in the identifier", "X Acme \"v2\"", "Extract From URL",
         "<FileType>X Acme \"v2\"</FileType><URL>http://</URL>", ""},
        {"target in other case is sent", "1 Firmware Upgrade Image", "extract from url",
         "<FileType>1 Firmware Upgrade Image</FileType><URL>http://</URL>", "extract from url"},
        {"target with a trailing space is sent", "1 Firmware Upgrade Image", "Extract From URL ",
         "<FileType>1 Firmware Upgrade Image</FileType><URL>http://</URL>", "Extract From URL "},
    };
    for (const auto& c : cases) {
        DownloadSettings s;
        s.commandKey = "1";
        s.fileType = c.fileType;
        s.targetName = c.targetName;
        EXPECT_EQ(BuildDownloadElement(s),
                  "<cwmp:Download><CommandKey>1</CommandKey>" + c.expectedMiddle +
                      "<Username></Username><Password></Password><FileSize>0</FileSize>"
                      "<TargetFileName>" +
                      c.expectedTarget +
                      "</TargetFileName><DelaySeconds>0</DelaySeconds><SuccessURL></SuccessURL>"
                      "<FailureURL></FailureURL></cwmp:Download>")
            << c.what;
    }
}

// The boolean argument, not the file type itself, decides whether the instance is appended. The
// instance is escaped, so "1&<" becomes "1&amp;&lt;".
TEST(UploadElement, InstanceIsEscapedAndOnlySentWhenEnabled) {
    UploadSettings s;
    s.commandKey = "2";
    s.fileType = "3 Vendor Configuration File";
    s.instance = "1&<";
    const std::string tail =
        "</FileType><URL>http://</URL><Username></Username><Password></Password>"
        "<DelaySeconds>0</DelaySeconds></cwmp:Upload>";
    EXPECT_EQ(BuildUploadElement(s, true),
              "<cwmp:Upload><CommandKey>2</CommandKey>"
              "<FileType>3 Vendor Configuration File 1&amp;&lt;" +
                  tail);
    EXPECT_EQ(
        BuildUploadElement(s, false),
        "<cwmp:Upload><CommandKey>2</CommandKey><FileType>3 Vendor Configuration File" + tail);
    // Types 1 and 2 take no instance; types 3 and 4 do.
    EXPECT_FALSE(UploadTypeTakesInstance("1 Vendor Configuration File"));
    EXPECT_FALSE(UploadTypeTakesInstance("2 Vendor Log File"));
    EXPECT_TRUE(UploadTypeTakesInstance("3 Vendor Configuration File"));
    EXPECT_TRUE(UploadTypeTakesInstance("4 Vendor Log File"));
}

// Twelve default categories, first "Device Info" and last "WAN Device". MakeCategoryRequest
// appends a dot to the stored path and gives the read caption.
TEST(Requests, CategoriesAndStatistics) {
    ASSERT_EQ(DefaultCategories().size(), 12u);
    EXPECT_EQ(DefaultCategories().front().name, "Device Info");
    const auto read = MakeCategoryRequest("InternetGatewayDevice.DeviceInfo");
    EXPECT_EQ(read.parameterPath, "InternetGatewayDevice.DeviceInfo.");
    EXPECT_EQ(read.caption, "Wait while retrieving CPE Parameters...");
    // A stored path that already ends with a dot is read with two.
    EXPECT_EQ(MakeCategoryRequest("InternetGatewayDevice.").parameterPath,
              "InternetGatewayDevice..");
    // Every default path ends without a dot, so each one's read path gets exactly one trailing dot
    // from MakeCategoryRequest.
    for (const auto& category : DefaultCategories()) {
        EXPECT_NE(category.path.back(), '.') << category.name;
    }
    EXPECT_EQ(DefaultCategories().back().name, "WAN Device");
    // MakeStatisticsRequest yields a path plus a pipe-separated list of name suffixes to keep. It
    // yields nothing for a name it does not know.
    const auto hosts = MakeStatisticsRequest("hosts");
    ASSERT_TRUE(hosts);
    EXPECT_EQ(hosts->resultFilter, ".IPAddress|.MACAddress|.HostName");
    EXPECT_EQ(MakeStatisticsRequest("DSL Statistics")->parameterPath,
              "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.");
    EXPECT_FALSE(MakeStatisticsRequest("Ping Statistics"));
    // Names are matched with their case, so "wan statistics" finds nothing.
    EXPECT_FALSE(MakeStatisticsRequest("wan statistics"));
    const auto wan = MakeStatisticsRequest("WAN Statistics");
    ASSERT_TRUE(wan);
    EXPECT_EQ(wan->caption, "Wait while collecting CPE statistics...");
    EXPECT_EQ(wan->resultFilter, ".WANAccess|.LAYER|.Physical|.Total");
    // Reboot and factory reset are flag pairs, one set to 1 and the other 0. The reset request has
    // no parameter path.
    const auto reboot = MakeRebootRequest();
    EXPECT_EQ(reboot.reboot, 1);
    EXPECT_EQ(reboot.factoryReset, 0);
    EXPECT_EQ(reboot.caption, "Wait while performing CPE reboot...");
    const auto reset = MakeFactoryResetRequest();
    EXPECT_EQ(reset.factoryReset, 1);
    EXPECT_EQ(reset.reboot, 0);
    EXPECT_TRUE(reset.parameterPath.empty());
}

// Built for TR-098 unless told the root; only the TR-098 form follows a
// TR-181 device later (Tr181Mapping), one built for "Device." is sent as is.
TEST(Requests, TraceRouteByRoot) {
    // The root picks the object prefix, and builtIn is true only for the TR-098 root. Both
    // requests carry six structs with defaults of 3 tries, 5000 timeout, 38 block size and 30
    // hops, and the host is escaped.
    const struct {
        const char* root;
        const char* object;
        bool builtIn;
    } cases[] = {
        {"InternetGatewayDevice.", "InternetGatewayDevice.TraceRouteDiagnostics.", true},
        {"Device.", "Device.IP.Diagnostics.TraceRoute.", false},
    };
    for (const auto& c : cases) {
        TraceRouteSettings settings;
        settings.host = "a&b";
        settings.root = c.root;
        const OperationRequest request = MakeTraceRouteRequest(settings);
        EXPECT_EQ(request.builtIn, c.builtIn) << c.root;
        EXPECT_EQ(request.caption, "Wait while setting CPE traceroute...");
        const auto value = [&](const char* name, const char* type, const char* text) {
            return std::string("<ParameterValueStruct><Name>") + c.object + name +
                   "</Name><Value xsi:type=\"" + type + "\">" + text +
                   "</Value></ParameterValueStruct>";
        };
        EXPECT_EQ(request.traceRouteRequest,
                  "<cwmp:SetParameterValues><ParameterList "
                  "SOAP-ENC:arrayType=\"cwmp:ParameterValueStruct[6]\">" +
                      value("DiagnosticsState", "xsd:string", "Requested") +
                      value("Host", "xsd:string", "a&amp;b") +
                      value("NumberOfTries", "xsd:unsignedInt", "3") +
                      value("Timeout", "xsd:unsignedInt", "5000") +
                      value("DataBlockSize", "xsd:unsignedInt", "38") +
                      value("MaxHopCount", "xsd:unsignedInt", "30") +
                      "</ParameterList><ParameterKey>null</ParameterKey>"
                      "</cwmp:SetParameterValues>")
            << c.root;
    }
}

// The keys must parse as unsigned numbers, or std::stoull throws and the test fails. b - a is
// unsigned, so a second key smaller than the first wraps to a huge value and fails too. The check
// thus also requires the keys not to go backwards.
TEST(Requests, CommandKeyIsMillisecondCounter) {
    const auto a = std::stoull(NextCommandKey());
    const auto b = std::stoull(NextCommandKey());
    EXPECT_LE(b - a, 1000u);
}

}  // namespace
}  // namespace halyard
