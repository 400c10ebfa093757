#include <gtest/gtest.h>

#include <chrono>

#include "cwmp/SecretMask.h"

namespace halyard {
namespace {

std::string Pvs(const std::string& name, const std::string& value) {
    return "<ParameterValueStruct><Name>" + name + "</Name><Value xsi:type=\"xsd:string\">" +
           value + "</Value></ParameterValueStruct>";
}

std::string MaskedTagByTag(std::string_view xml) {
    std::string masked;
    SecretPlaces(xml, SecretPlaces::Reading::TagByTag)
        .forEachMaskedPiece(xml, [&masked](std::string_view piece) { masked.append(piece); });
    return masked;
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
    for (const Case& c : cases) {
        EXPECT_EQ(MaskSecrets(c.input), c.expected) << c.what;
        EXPECT_EQ(MaskedTagByTag(c.input), c.expected) << c.what;
    }
}

// What a parser keeps as a secret value is hidden whole: all the text below
// the Value, to its own end tag; URL passwords wherever they stand; the
// secret names in any letter case.
TEST(SecretMask, HidesAllTheParserKeepsAndEveryUrlPassword) {
    const std::string pw = "X.Password";
    const struct {
        const char* what;
        std::string input;
        std::string expected;
    } cases[] = {
        {"text after an empty element", Pvs(pw, "x<b/>S16"), MaskedPvs(pw)},
        {"text after an element", Pvs(pw, "x<b>y</b>S16"), MaskedPvs(pw)},
        {"text after an element left empty", Pvs(pw, "x<b></b>S16"), MaskedPvs(pw)},
        {"nested elements", Pvs(pw, "<a><b>S1</b>S2</a>S3"), MaskedPvs(pw)},
        {"Password holding an element", "<Password>a<b></b>S4</Password>",
         "<Password>********</Password>"},
        {"value in a body never closed",
         "<ParameterValueStruct><Name>" + pw + "</Name><Value>x<b>S5",
         "<ParameterValueStruct><Name>" + pw + "</Name><Value>********"},
        {"URL password in an ordinary value",
         Pvs("InternetGatewayDevice.ManagementServer.URL", "http://acsuser:S10@192.0.2.1/acs"),
         Pvs("InternetGatewayDevice.ManagementServer.URL",
             "http://acsuser:********@192.0.2.1/acs")},
        {"URL passwords in a text", "<Comment>see ftp://u:S6@h/ and https://v:S7@k</Comment>",
         "<Comment>see ftp://u:********@h/ and https://v:********@k</Comment>"},
        {"URL password in an attribute", "<a href=\"http://u:S8@h/\"/>",
         "<a href=\"http://u:********@h/\"/>"},
        {"URL password ended by a reference", "<Value>http://u:S9&#64;h/</Value>",
         "<Value>http://u:********&#64;h/</Value>"},
        {"URL without a password", "<Value>http://u@h:80/x and http://h:80/</Value>",
         "<Value>http://u@h:80/x and http://h:80/</Value>"},
        {"URL password inside a secret value", Pvs(pw, "http://u:S11@h/"), MaskedPvs(pw)},
        {"EncryptionKey", Pvs("X.WPAEncryptionKey", "k"), MaskedPvs("X.WPAEncryptionKey")},
        {"AdminPasswd", Pvs("X.AdminPasswd", "k"), MaskedPvs("X.AdminPasswd")},
        {"Pin", Pvs("X.WPS.Pin", "1"), MaskedPvs("X.WPS.Pin")},
        {"pin in small letters after a dot", Pvs("X.WPS.pin", "1"), MaskedPvs("X.WPS.pin")},
        {"Pin ending a word", Pvs("X.DevicePin", "1"), MaskedPvs("X.DevicePin")},
        {"endings in other letter case", Pvs("X.adminpasswd", "k") + Pvs("X.WEPKEY", "k"),
         MaskedPvs("X.adminpasswd") + MaskedPvs("X.WEPKEY")},
        {"spin is no pin", Pvs("X.Spin", "1") + Pvs("X.Spinning", "2"),
         Pvs("X.Spin", "1") + Pvs("X.Spinning", "2")},
        {"a Name holding an element", Pvs("X.Pass<b/>word", "S12"), MaskedPvs("X.Pass<b/>word")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskSecrets(c.input), c.expected) << c.what;
        EXPECT_EQ(MaskedTagByTag(c.input), c.expected) << c.what;
    }
    for (const char* name : {"A.Password", "A.WEPKey", "A.X_EncryptionKey", "A.AdminPasswd",
                             "A.PIN", "A.Pin ", "A.Secret", "A.KeyPassphrase", "A.PreSharedKey"}) {
        EXPECT_TRUE(IsSecretParameterName(name)) << name;
    }
    for (const char* name : {"A.Spin", "A.PasswordHint", "A.Key", "A.Pinned", ""}) {
        EXPECT_FALSE(IsSecretParameterName(name)) << name;
    }
}

std::string Pis(const std::string& name, const std::string& writable) {
    return "<ParameterInfoStruct><Name>" + name + "</Name><Writable>" + writable +
           "</Writable></ParameterInfoStruct>";
}

// The structs of a list, as replies write them, are taken whole; each hides
// exactly what reading it tag by tag hides, also where it departs from that
// form a little and must be read tag by tag after all.
TEST(SecretMask, StructsAsRepliesWriteThemHideWhatTheirTagsWould) {
    const std::string psk = "X.PreSharedKey";
    const std::string valueStructStart = "<ParameterValueStruct><Name>" + psk + "</Name>";
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"a list", Pvs("X.SSID", "net") + Pvs(psk, "k1") + Pvs("X.Pin", "p"),
         Pvs("X.SSID", "net") + MaskedPvs(psk) + MaskedPvs("X.Pin")},
        {"a value without type",
         "<ParameterValueStruct><Name>" + psk + "</Name><Value>k</Value></ParameterValueStruct>",
         "<ParameterValueStruct><Name>" + psk +
             "</Name><Value>********</Value></ParameterValueStruct>"},
        {"a value with references", Pvs(psk, "a&amp;b"), MaskedPvs(psk)},
        {"an empty value", Pvs(psk, ""), MaskedPvs(psk)},
        {"a value left over before a struct", "<Value>v</Value>" + Pvs(psk, "k"),
         "<Value>v</Value>" + MaskedPvs(psk)},
        {"a secret name in a names list before a value",
         Pis("X.Password", "1") + "<Value>v</Value>",
         Pis("X.Password", "1") + "<Value>********</Value>"},
        {"a value waiting for a names list's secret name",
         "<Value>v</Value>" + Pis("X.Password", "0") + Pis("X.SSID", "1"),
         "<Value>********</Value>" + Pis("X.Password", "0") + Pis("X.SSID", "1")},
        {"a names list's name that is not secret", Pis("X.SSID", "1") + "<Value>v</Value>",
         Pis("X.SSID", "1") + "<Value>v</Value>"},
        {"a self-closing value",
         valueStructStart + "<Value/></ParameterValueStruct><Value>v</Value>",
         valueStructStart + "<Value/></ParameterValueStruct><Value>v</Value>"},
        {"a tag inside the value", Pvs(psk, "a<b>c</b>d"), MaskedPvs(psk)},
        {"a Password inside the writable flag", Pis("X.SSID", "<Password>pw</Password>"),
         Pis("X.SSID", "<Password>********</Password>")},
        {"blanks between the tags",
         "<ParameterValueStruct>\n <Name>" + psk + "</Name>\n <Value>k</Value>\n" +
             "</ParameterValueStruct>",
         "<ParameterValueStruct>\n <Name>" + psk + "</Name>\n <Value>********</Value>\n" +
             "</ParameterValueStruct>"},
        {"a Value tag that is longer",
         valueStructStart + "<ValueX>k</ValueX>" + "</ParameterValueStruct>",
         valueStructStart + "<ValueX>k</ValueX></ParameterValueStruct>"},
        // An unended comment runs a value's text to the end of the body; a
        // later value inside it is looked through again, to its own end tag.
        {"a value after a comment never ended", "<Value><!-->" + Pvs(psk, "k"),
         "<Value><!-->" + MaskedPvs(psk)},
        {"a value ended by another end tag",
         valueStructStart + "<Value>k</Name>" + "</ParameterValueStruct>",
         valueStructStart + "<Value>********</Name></ParameterValueStruct>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaskSecrets(c.input), c.expected) << c.what;
        EXPECT_EQ(MaskedTagByTag(c.input), c.expected) << c.what;
    }
}

// Cut anywhere, or with any byte changed, a list hides the same either way.
TEST(SecretMask, ListsCutOrChangedHideTheSameEitherWay) {
    const std::string list = Pis("X.Password", "1") + Pvs("X.SSID", "net") +
                             Pvs("X.KeyPassphrase", "long phrase") + Pis("X.Pin", "0") +
                             "<Value>v</Value>" + Pvs("X.WEPKey", "&lt;k&gt;");
    for (std::size_t cut = 0; cut <= list.size(); ++cut) {
        const std::string_view prefix = std::string_view(list).substr(0, cut);
        ASSERT_EQ(MaskSecrets(prefix), MaskedTagByTag(prefix)) << "cut at " << cut;
    }
    const std::string_view bytes = "<>/&!?-[]PNVWa \n";
    for (std::size_t at = 0; at < list.size(); ++at) {
        for (const char byte : bytes) {
            std::string changed = list;
            changed[at] = byte;
            ASSERT_EQ(MaskSecrets(changed), MaskedTagByTag(changed))
                << "byte " << at << " made '" << byte << "'";
        }
    }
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
    // Struct starts whose value tag never ends: each would find the end of
    // the text, were the first not to end the scan.
    const std::string unended =
        Repeat("<ParameterValueStruct><Name>X.Password</Name><Value ", 200000);
    EXPECT_EQ(MaskSecrets(unended), MaskedTagByTag(unended));
}

}  // namespace
}  // namespace halyard
