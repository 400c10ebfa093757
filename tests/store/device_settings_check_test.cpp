// One rule for the settings a run uses as they are typed: what cannot work
// is refused with the setting named, and what can is left alone.
#include <gtest/gtest.h>

#include "store/DeviceSettingsCheck.h"

namespace halyard {
namespace {

// Table-driven check of DeviceSettingProblemText: each row pairs a setting and the text typed for
// it with the exact message expected back, so any change to a message's wording has to be made in
// this table as well.
TEST(DeviceSettingsCheck, RefusesWhatCannotWorkAndNamesTheSetting) {
    // Rows cover accepted forms next to refused ones for the same setting, such as "proxy.lan" and
    // "proxy.lan:3128" accepted while "host:0" and "host:" are refused with one shared message.
    const struct {
        DeviceSetting setting;
        std::string text;
        std::string problem;  // empty: accepted
    } cases[] = {
        // The CPE address: empty asks for the public address.
        {DeviceSetting::CpeAddress, "", ""},
        {DeviceSetting::CpeAddress, "192.0.2.1", ""},
        {DeviceSetting::CpeAddress, "router.lan", ""},
        {DeviceSetting::CpeAddress, "http://192.0.2.1", ""},
        {DeviceSetting::CpeAddress, "http://192.0.2.1/cr/x", ""},
        {DeviceSetting::CpeAddress, "2001:db8::1", ""},
        {DeviceSetting::CpeAddress, "127.0.0.1:80",
         "Invalid CPE address \"127.0.0.1:80\" (a host name or IP address; the port goes in the "
         "CPE port)."},
        {DeviceSetting::CpeAddress, "a b",
         "Invalid CPE address \"a b\" (a host name or IP address, optionally followed by /PATH)."},
        {DeviceSetting::CpeAddress, "/cr",
         "Invalid CPE address \"/cr\" (a host name or IP address, optionally followed by /PATH)."},
        {DeviceSetting::CpeAddress, "http://[2001:db8::1]",
         "Invalid CPE address \"http://[2001:db8::1]\" (an IPv6 address is written without "
         "brackets)."},
        {DeviceSetting::CpeAddress, "admin:S3cret@192.0.2.1",
         "Invalid CPE address (the user name and password go in the CPE settings, not in the "
         "address)."},
        {DeviceSetting::CpeAddress, "192.0.2.1\r\nX: y",
         "Invalid CPE address (it contains control characters)."},
        // The proxy: HOST[:PORT], a scheme and credentials as the HTTP client takes them.
        {DeviceSetting::CpeProxy, "", ""},
        {DeviceSetting::CpeProxy, "proxy.lan:3128", ""},
        {DeviceSetting::CpeProxy, "proxy.lan", ""},
        {DeviceSetting::CpeProxy, "http://user:pw@proxy.lan:3128/", ""},
        {DeviceSetting::CpeProxy, "[2001:db8::2]:8080", ""},
        {DeviceSetting::CpeProxy, "host:99999",
         "Invalid CPE proxy (HOST:PORT, the port 1 to 65535)."},
        {DeviceSetting::CpeProxy, ":80", "Invalid CPE proxy (HOST:PORT, the port 1 to 65535)."},
        {DeviceSetting::CpeProxy, "host:0", "Invalid CPE proxy (HOST:PORT, the port 1 to 65535)."},
        {DeviceSetting::CpeProxy, "host:", "Invalid CPE proxy (HOST:PORT, the port 1 to 65535)."},
        {DeviceSetting::CpeProxy, "a b:80", "Invalid CPE proxy (HOST:PORT, the port 1 to 65535)."},
        {DeviceSetting::CpeProxy, "h\x01:80",
         "Invalid CPE proxy (it contains control characters)."},
        // The ACS path is matched whole against the request's path.
        {DeviceSetting::AcsPath, "", ""},
        {DeviceSetting::AcsPath, "/acs/dev-1", ""},
        {DeviceSetting::AcsPath, "acs", "Invalid ACS path (it must start with /)."},
        {DeviceSetting::AcsPath, "/acs?x=1",
         "Invalid ACS path (no spaces, \"?\" or \"#\": it is matched as a path)."},
        {DeviceSetting::AcsPath, "/acs#top",
         "Invalid ACS path (no spaces, \"?\" or \"#\": it is matched as a path)."},
        {DeviceSetting::AcsPath, "/a b",
         "Invalid ACS path (no spaces, \"?\" or \"#\": it is matched as a path)."},
        {DeviceSetting::AcsPath, "/acs\t", "Invalid ACS path (it contains control characters)."},
        // The rest: any text without control characters.
        {DeviceSetting::AcsUsername, "acs user", ""},
        {DeviceSetting::AcsUsername, "a\nb",
         "Invalid ACS user name (it contains control characters)."},
        {DeviceSetting::AcsPassword, "p\x7fw",
         "Invalid ACS password (it contains control characters)."},
        {DeviceSetting::CpePath, "/cr path", ""},
        {DeviceSetting::CpePath, "/cr\x1b", "Invalid CPE path (it contains control characters)."},
        {DeviceSetting::CpeUsername, "u\r",
         "Invalid CPE user name (it contains control characters)."},
        {DeviceSetting::CpePassword, "\x01",
         "Invalid CPE password (it contains control characters)."},
        {DeviceSetting::CpePassword, "caf\xc3\xa9 \xe2\x98\x95", ""},
    };
    // Each row is checked on its own, so one wrong row does not hide the rest.
    for (const auto& c : cases) {
        // All rows share the single expectation below, so the typed text is attached to any
        // failure to show which row failed.
        SCOPED_TRACE(c.text);
        // The message is compared whole. The table shows the typed text quoted only in some
        // messages: an address with credentials or control characters, and every proxy message,
        // leave the value out.
        EXPECT_EQ(DeviceSettingProblemText(c.setting, c.text), c.problem);
    }
}

// A whole profile gives back at most one problem, carrying the setting it names so the caller can
// point at that setting.
TEST(DeviceSettingsCheck, AProfileIsCheckedSettingBySetting) {
    DeviceProfile profile;
    // Ports and address are set to ordinary values so the profile passes first; the problems added
    // later are then the only ones present.
    profile.ACSPort = "8080";
    profile.CPEPort = "7547";
    profile.CPEAddress = "192.0.2.1";
    // An empty result means no setting in the profile was refused.
    EXPECT_FALSE(FindDeviceSettingProblem(profile));
    // Two settings are broken at once: the proxy has no host before its port, and the CPE user
    // name holds a control character.
    profile.CPEProxy = ":80";
    profile.CPEUsername = "a\x02";
    const auto problem = FindDeviceSettingProblem(profile);
    // ASSERT stops the test here if no problem came back, so the dereferences below never run on
    // an empty result.
    ASSERT_TRUE(problem);
    // Only one problem comes back and the proxy's is expected, so with both broken the proxy is
    // checked ahead of the CPE user name.
    EXPECT_EQ(problem->setting, DeviceSetting::CpeProxy);
    // This is the same message that DeviceSettingProblemText gives for ":80" alone, so the profile
    // check reports the per-setting text unchanged.
    EXPECT_EQ(problem->message, "Invalid CPE proxy (HOST:PORT, the port 1 to 65535).");
}

}  // namespace
}  // namespace halyard
