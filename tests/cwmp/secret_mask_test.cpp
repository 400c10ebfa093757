#include <gtest/gtest.h>

#include <chrono>

#include "cwmp/SecretMask.h"

namespace halyard {
namespace {

std::string Pvs(const std::string& name, const std::string& value) {
    return "<ParameterValueStruct><Name>" + name + "</Name><Value xsi:type=\"xsd:string\">" +
           value + "</Value></ParameterValueStruct>";
}

std::string MaskedPvs(const std::string& name) {
    return "<ParameterValueStruct><Name>" + name +
           "</Name><Value xsi:type=\"xsd:string\">********</Value></ParameterValueStruct>";
}

TEST(SecretMask, HidesPasswordsAndSecretParameterValues) {
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    const std::string wep = "InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.WEPKey.1.WEPKey";
    const std::string psk =
        "InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.PreSharedKey.1.PreSharedKey";
    const std::string phrase =
        "InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.PreSharedKey.1.KeyPassphrase";
    const std::string crPassword =
        "InternetGatewayDevice.ManagementServer.ConnectionRequestPassword";
    const std::string ssid = "InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.SSID";
    const Case cases[] = {
        {"nothing secret", "<a><b>text</b></a>", "<a><b>text</b></a>"},
        {"Password element", "<Username>u</Username><Password>s3cret</Password>",
         "<Username>u</Username><Password>********</Password>"},
        {"prefixed Password", "<cwmp:Password>x</cwmp:Password>",
         "<cwmp:Password>********</cwmp:Password>"},
        {"empty Password", "<Password></Password>", "<Password>********</Password>"},
        {"self-closing Password", "<Password/><Other>v</Other>", "<Password/><Other>v</Other>"},
        {"Password with attribute", "<Password type=\"x\">pw</Password>",
         "<Password type=\"x\">********</Password>"},
        {"not a Password element", "<PasswordHint>h</PasswordHint><MyPassword>m</MyPassword>",
         "<PasswordHint>h</PasswordHint><MyPassword>m</MyPassword>"},
        {"WEPKey value", Pvs(wep, "abcde"), MaskedPvs(wep)},
        {"PreSharedKey value", Pvs(psk, "00ff"), MaskedPvs(psk)},
        {"Passphrase value", Pvs(phrase, "long phrase"), MaskedPvs(phrase)},
        {"Password parameter", Pvs(crPassword, "cr"), MaskedPvs(crPassword)},
        {"ordinary parameter", Pvs(ssid, "HomeNet"), Pvs(ssid, "HomeNet")},
        {"mixed list", Pvs(ssid, "HomeNet") + Pvs(psk, "k") + Pvs(ssid + "2", "n"),
         Pvs(ssid, "HomeNet") + MaskedPvs(psk) + Pvs(ssid + "2", "n")},
        {"Value before Name",
         "<ParameterValueStruct><Value>k</Value><Name>" + psk + "</Name></ParameterValueStruct>",
         "<ParameterValueStruct><Value>********</Value><Name>" + psk +
             "</Name></ParameterValueStruct>"},
        {"escaped secret", "<Password>a&lt;b</Password>", "<Password>********</Password>"},
        {"CDATA secret", "<Password><![CDATA[x<y]]></Password>", "<Password>********</Password>"},
        {"truncated body", "<Password>never closed", "<Password>********"},
        {"password in a download URL", "<URL>http://fw:s3cret@192.0.2.1/image.bin</URL>",
         "<URL>http://fw:********@192.0.2.1/image.bin</URL>"},
        {"URL with user but no password", "<cwmp:URL>ftp://fw@host/x</cwmp:URL>",
         "<cwmp:URL>ftp://fw@host/x</cwmp:URL>"},
        {"URL with a port and no user", "<URL>http://host:8080/fw.bin</URL>",
         "<URL>http://host:8080/fw.bin</URL>"},
        {"password with an unencoded @", "<URL>http://fw:a@b@host/</URL>",
         "<URL>http://fw:********@host/</URL>"},
        {"shared secret value", Pvs("Device.WiFi.AccessPoint.1.Security.RadiusSecret", "r"),
         MaskedPvs("Device.WiFi.AccessPoint.1.Security.RadiusSecret")},
        {"PIN value", Pvs("Device.WiFi.AccessPoint.1.WPS.PIN", "1234"),
         MaskedPvs("Device.WiFi.AccessPoint.1.WPS.PIN")},
        {"keys that are not secret",
         Pvs("InternetGatewayDevice.ManagementServer.ParameterKey", "k") +
             Pvs("X_Vendor.Spin", "s"),
         Pvs("InternetGatewayDevice.ManagementServer.ParameterKey", "k") +
             Pvs("X_Vendor.Spin", "s")},
        {"unfinished tag", "<Password", "<Password"},
        {"comment not taken for markup", "<!-- <Password> -->text", "<!-- <Password> -->text"},
        // What looks like an end tag inside CDATA, a comment or an instruction ends nothing.
        {"CDATA value holding </", Pvs(crPassword, "<![CDATA[ab</cdSECRET]]>"),
         MaskedPvs(crPassword)},
        {"comment in a value holding </", Pvs(psk, "SE<!-- </x> -->CRET"), MaskedPvs(psk)},
        {"instruction in a value holding </", Pvs(psk, "A<?pi a>b </x> ?>SECRET"), MaskedPvs(psk)},
        {"CDATA Password holding </", "<Password><![CDATA[a</b>SECRET]]></Password>",
         "<Password>********</Password>"},
        {"comment that looks closed at once", "<Password>a<!-->SECRET</x>--></Password>",
         "<Password>********</Password>"},
        // Markup a malformed body never ends hides nothing after it.
        {"declaration missing its ?", "<?xml version=\"1.0\"><E><Password>S1</Password></E>",
         "<?xml version=\"1.0\"><E><Password>********</Password></E>"},
        {"comment never ended", "<!--><Password>S2</Password>",
         "<!--><Password>********</Password>"},
        {"comment of three dashes never ended", "<!---><Password>S3</Password>",
         "<!---><Password>********</Password>"},
        // A Name counts as a parser reads it.
        {"decimal reference in a name", Pvs("X.Pass&#119;ord", "SECRET"),
         MaskedPvs("X.Pass&#119;ord")},
        {"hexadecimal reference in a name", Pvs("X.WEP&#x4b;ey", "SECRET"),
         MaskedPvs("X.WEP&#x4b;ey")},
        {"reference with leading zeros", Pvs("X.Pass&#x0000077;ord", "SECRET"),
         MaskedPvs("X.Pass&#x0000077;ord")},
        {"blank as a reference at the end", Pvs("X.Password&#32;&#x9;", "SECRET"),
         MaskedPvs("X.Password&#32;&#x9;")},
        {"predefined entity in a name", Pvs("X.&lt;&amp;&gt;&quot;&apos;Password", "SECRET"),
         MaskedPvs("X.&lt;&amp;&gt;&quot;&apos;Password")},
        {"CDATA name", Pvs("<![CDATA[X.Pass]]>word", "SECRET"),
         MaskedPvs("<![CDATA[X.Pass]]>word")},
        {"comment in a name", Pvs("X.Pass<!-- c -->word", "SECRET"),
         MaskedPvs("X.Pass<!-- c -->word")},
        {"no reference without its ;", Pvs("X.Pass&#119ord", "public"),
         Pvs("X.Pass&#119ord", "public")},
        {"entity that names no letter", Pvs("X.Pass&amp;word", "public"),
         Pvs("X.Pass&amp;word", "public")},
        {"reference beyond ASCII", Pvs("X.Passwor&#x1F600;", "public"),
         Pvs("X.Passwor&#x1F600;", "public")},
        // Elements inside the texts of the names every reply repeats are
        // still looked at.
        {"Password inside a Value", "<Value>a<Password>pw</Password>b</Value>",
         "<Value>a<Password>********</Password>b</Value>"},
        {"Password inside a Name", "<Name>X<Password>pw</Password></Name>",
         "<Name>X<Password>********</Password></Name>"},
        {"Value with a type before its Name",
         "<ParameterValueStruct><Value xsi:type=\"xsd:string\">SECRET</Value><Name>" + psk +
             "</Name></ParameterValueStruct>",
         "<ParameterValueStruct><Value xsi:type=\"xsd:string\">********</Value><Name>" + psk +
             "</Name></ParameterValueStruct>"},
        {"self-closing Name and Value", "<Name/><Value/><Name>" + psk + "</Name><Value>s</Value>",
         "<Name/><Value/><Name>" + psk + "</Name><Value>********</Value>"},
        {"names as a reply writes them, in other letter case",
         "<parametervaluestruct><name>" + psk + "</name><VALUE>s</VALUE></parametervaluestruct>",
         "<parametervaluestruct><name>" + psk +
             "</name><VALUE>********</VALUE></parametervaluestruct>"},
        {"struct ended before the value", Pvs(psk, "") + "<Value>public</Value>",
         MaskedPvs(psk) + "<Value>public</Value>"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskSecrets(c.input), c.expected) << c.what;
}

std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(SecretMask, StaysLinearOnUnclosedStartTags) {
    EXPECT_EQ(MaskSecrets(Repeat("<Password>", 200000)), "<Password>********");
}

// Hostile bodies that would take quadratic time if every start tag read the
// text up to the end again; each finishes at once.
TEST(SecretMask, StaysLinearOnHostileNamesAndValues) {
    const std::string secretName = "<ParameterValueStruct><Name>X.Password</Name>";
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    const std::string blanks(1000000, ' ');
    const Case cases[] = {
        {"names before a long blank tail", Repeat("<Name>", 200000) + blanks,
         Repeat("<Name>", 200000) + blanks},
        {"names with references", Repeat("<Name>X.Pass&#119;or", 200000),
         Repeat("<Name>X.Pass&#119;or", 200000)},
        {"names with half references", Repeat("<Name>&#", 200000), Repeat("<Name>&#", 200000)},
        {"values with CDATA", secretName + Repeat("<Value><![CDATA[a]]>", 200000),
         secretName + "<Value>********"},
        {"values with comments", secretName + Repeat("<Value><!--a-->", 200000),
         secretName + "<Value>********"},
        {"comments never ended", Repeat("<!--x>", 200000) + "<Password>S</Password>",
         Repeat("<!--x>", 200000) + "<Password>********</Password>"},
        {"instructions never ended", Repeat("<?a>", 200000) + "<Password>S</Password>",
         Repeat("<?a>", 200000) + "<Password>********</Password>"},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskSecrets(c.input), c.expected) << c.what;
}

}  // namespace
}  // namespace halyard
