/*
 * Tests MaskSecrets, which rewrites XML so that password elements and the values of secret-looking
 * parameters show eight asterisks in place of their content. Pvs and MaskedPvs build one
 * ParameterValueStruct before and after masking, so each case compares whole strings. A table of
 * cases covers element names, prefixes, attributes, parameter names, odd markup and truncation. A
 * second test feeds 200000 unclosed start tags in a single string.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "logs/SecretMask.h"

namespace halyard {
namespace {

// The value is inserted unescaped, so the masked form differs from this one only in the Value
// text.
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
    // A secret parameter is recognised by the Name in the same struct, whichever of Name and Value
    // comes first. Only the element named Password is masked, with or without a prefix;
    // PasswordHint and MyPassword are not. Entity and CDATA content is replaced whole, and a body
    // that never closes is masked to the end. A start tag missing its closing > is left as is, and
    // a tag inside a comment is not taken as markup.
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
        {"unfinished tag", "<Password", "<Password"},
        {"comment not taken for markup", "<!-- <Password> -->text", "<!-- <Password> -->text"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskSecrets(c.input), c.expected) << c.what;
}

TEST(SecretMask, StaysLinearOnUnclosedStartTags) {
    std::string input;
    // The expected output keeps the first tag and masks everything after it as one body. All later
    // start tags therefore count as content, not as new elements.
    for (int i = 0; i < 200000; ++i) input += "<Password>";
    const std::string masked = MaskSecrets(input);
    EXPECT_EQ(masked, "<Password>********");
}

}  // namespace
}  // namespace halyard
