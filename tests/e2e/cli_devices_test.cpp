// halyard-cli devices / device show|set|remove, and the command line's usage errors.
#include <sys/stat.h>

#include <tuple>

#include "CliHarness.h"
#include "cli/ExitCodes.h"
#include "store/DeviceProfileStore.h"

namespace halyard::test {
namespace {

using CliDevices = CliTest;

DeviceProfile StoredProfile(const std::string& name) {
    SettingsRegistry registry(SettingsRegistry::defaultPath());
    return DeviceProfileStore(registry).readDeviceProfile(name);
}

TEST_F(CliDevices, SetShowListRemoveRoundTrip) {
    EXPECT_EQ(run({"devices"}).out, "");
    auto set = run({"device",     "set",
                    "Router",     "--acs-path",
                    "/acs",       "--acs-username",
                    "acs",        "--acs-password",
                    "s3cret",     "--cpe-port",
                    "7547",       "--cpe-path",
                    "/cr",        "--cpe-address",
                    "192.0.2.1",  "--cpe-proxy",
                    "proxy:3128", "--cpe-username",
                    "cpe",        "--cpe-password",
                    "pw"});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "");
    ASSERT_EQ(run({"device", "set", "Lab", "--acs-port", "9090", "--cpe-port", "1"}).code, 0);

    EXPECT_EQ(run({"devices"}).out, "Lab\nRouter\n");
    auto show = run({"device", "show", "router"});  // any letter case finds it
    EXPECT_EQ(show.code, 0);
    EXPECT_EQ(show.out,
              "ACSPort      8080\n"  // a new device's default
              "ACSPath      /acs\n"
              "ACSUsername  acs\n"
              "ACSPassword  ********\n"
              "CPEPort      7547\n"
              "CPEPath      /cr\n"
              "CPEProxy     proxy:3128\n"
              "CPEAddress   192.0.2.1\n"
              "CPEUsername  cpe\n"
              "CPEPassword  ********\n"
              "ACSAuthentication digest\n"
              "ValuesByName no\n"
              "DataModel    auto\n");
    EXPECT_EQ(show.out.find("s3cret"), std::string::npos);

    // Changing one setting of one device keeps everything else, the other device too.
    ASSERT_EQ(run({"device", "set", "ROUTER", "--cpe-port", "30005"}).code, 0);
    const DeviceProfile router = StoredProfile("Router");
    EXPECT_EQ(router.CPEPort, "30005");
    EXPECT_EQ(router.ACSPassword, "s3cret");
    EXPECT_EQ(router.CPEProxy, "proxy:3128");
    EXPECT_EQ(StoredProfile("Lab").ACSPort, "9090");
    EXPECT_EQ(run({"devices"}).out, "Lab\nRouter\n");  // the stored spelling stays

    ASSERT_EQ(run({"device", "remove", "lab"}).code, 0);
    EXPECT_EQ(run({"devices"}).out, "Router\n");
    EXPECT_EQ(StoredProfile("Lab"), DeviceProfile{});
}

// An address may carry a password of its own: shown hidden, like the
// password settings.
TEST_F(CliDevices, ShowHidesAPasswordInTheProxyAddress) {
    ASSERT_EQ(run({"device", "set", "R", "--cpe-proxy", "http://px:pxpw@proxy:3128"}).code, 0);
    const std::string shown = run({"device", "show", "R"}).out;
    EXPECT_NE(shown.find("CPEProxy     http://px:********@proxy:3128\n"), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("pxpw"), std::string::npos);
    EXPECT_EQ(StoredProfile("R").CPEProxy, "http://px:pxpw@proxy:3128");
}

void StoreReportedUrl(const std::string& name, const std::string& url) {
    SettingsRegistry registry(SettingsRegistry::defaultPath());
    DeviceProfileStore(registry).saveReportedConnectionRequestUrl(name, url);
}

TEST_F(CliDevices, ValuesByNameIsSetShownAndCleared) {
    ASSERT_EQ(run({"device", "set", "R", "--cpe-port", "7547"}).code, 0);
    const struct {
        const char* given;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"yes", "1", "ValuesByName yes\n"},
        {"no", "", "ValuesByName no\n"},
    };
    for (const auto& c : cases) {
        auto set = run({"device", "set", "r", "--values-by-name", c.given});
        ASSERT_EQ(set.code, 0) << c.given << set.err;
        EXPECT_EQ(StoredProfile("R").ValuesByName, c.stored) << c.given;
        EXPECT_EQ(StoredProfile("R").CPEPort, "7547") << c.given;
        const auto show = run({"device", "show", "R"});
        EXPECT_NE(show.out.find("\nACSAuthentication digest\n" + std::string(c.shown)),
                  std::string::npos)
            << show.out;
    }
    // A new device reads values by full names only when told.
    ASSERT_EQ(run({"device", "set", "Lab", "--values-by-name", "yes"}).code, 0);
    EXPECT_EQ(StoredProfile("Lab").ValuesByName, "1");
    EXPECT_EQ(StoredProfile("Lab").ACSPort, "8080");

    for (const char* wrong : {"Yes", "1", "true", "", "on"}) {
        auto refused = run({"device", "set", "Lab", "--values-by-name", wrong});
        EXPECT_EQ(refused.code, cli::kExitUsage) << wrong;
        EXPECT_NE(refused.err.find("--values-by-name"), std::string::npos) << refused.err;
        EXPECT_EQ(StoredProfile("Lab").ValuesByName, "1") << wrong;
    }
    auto help = run({"device", "set", "--help"});
    EXPECT_NE(help.out.find("--values-by-name TEXT:{yes,no}"), std::string::npos) << help.out;
}

// A new device asks for Digest; one stored before the setting existed keeps Basic.
TEST_F(CliDevices, AcsAuthenticationSetting) {
    ASSERT_EQ(run({"device", "set", "New", "--cpe-port", "7547"}).code, 0);
    EXPECT_EQ(StoredProfile("New").ACSAuthentication, "digest");
    ASSERT_EQ(run({"device", "set", "New", "--acs-auth", "basic"}).code, 0);
    EXPECT_EQ(StoredProfile("New").ACSAuthentication, "basic");
    EXPECT_NE(run({"device", "show", "New"}).out.find("\nACSAuthentication basic\n"),
              std::string::npos);
    {
        SettingsRegistry registry(SettingsRegistry::defaultPath());
        DeviceProfile old;
        old.CPEPort = "7547";
        DeviceProfileStore(registry).updateDeviceProfile("Old", old, [](DeviceProfile&) {});
    }
    EXPECT_NE(run({"device", "show", "Old"}).out.find("\nACSAuthentication basic\n"),
              std::string::npos);
    auto refused = run({"device", "set", "New", "--acs-auth", "md5"});
    EXPECT_EQ(refused.code, cli::kExitUsage);
    EXPECT_EQ(StoredProfile("New").ACSAuthentication, "basic");
}

TEST_F(CliDevices, ShowPrintsTheReportedUrlWhenThereIsOne) {
    ASSERT_EQ(run({"device", "set", "R", "--cpe-port", "7547", "--values-by-name", "yes"}).code, 0);
    EXPECT_EQ(run({"device", "show", "R"}).out,
              "ACSPort      8080\n"
              "ACSPath\n"
              "ACSUsername\n"
              "ACSPassword\n"
              "CPEPort      7547\n"
              "CPEPath\n"
              "CPEProxy\n"
              "CPEAddress\n"
              "CPEUsername\n"
              "CPEPassword\n"
              "ACSAuthentication digest\n"
              "ValuesByName yes\n"
              "DataModel    auto\n");
    StoreReportedUrl("R", "http://[2001:db8::7]:30005/cr?x=1");
    EXPECT_EQ(run({"device", "show", "r"}).out,
              "ACSPort      8080\n"
              "ACSPath\n"
              "ACSUsername\n"
              "ACSPassword\n"
              "CPEPort      7547\n"
              "CPEPath\n"
              "CPEProxy\n"
              "CPEAddress\n"
              "CPEUsername\n"
              "CPEPassword\n"
              "ACSAuthentication digest\n"
              "ValuesByName yes\n"
              "DataModel    auto\n"
              "ReportedConnectionRequestURL http://[2001:db8::7]:30005/cr?x=1\n");
    // What a device wrote cannot move the terminal's cursor.
    StoreReportedUrl("R", "http://10.0.0.1/\x1b[2J");
    auto terminal = run({"device", "show", "R"}, Options().stdoutTerminal());
    EXPECT_NE(terminal.out.find("ReportedConnectionRequestURL http://10.0.0.1/\\x1b[2J\n"),
              std::string::npos)
        << terminal.out;
}

TEST_F(CliDevices, CpeAddressIsTakenFromTheReportedUrl) {
    const struct {
        const char* reported;
        const char* address;
        const char* port;
        const char* path;
    } cases[] = {
        {"http://192.0.2.1:7547/cr", "192.0.2.1", "7547", "/cr"},
        {"http://192.0.2.1/", "192.0.2.1", "80", "/"},
        {"http://192.0.2.1", "192.0.2.1", "80", "/"},
        {"HTTP://gw.example.net:30005", "gw.example.net", "30005", "/"},
        {"http://[2001:db8::7]:7547/tr069/cr", "2001:db8::7", "7547", "/tr069/cr"},
        {"http://[::ffff:192.0.2.1]/", "::ffff:192.0.2.1", "80", "/"},
        {"http://192.0.2.1:8080/cr?key=a1&b=2", "192.0.2.1", "8080", "/cr?key=a1&b=2"},
        {"http://192.0.2.1:8080?key=a1", "192.0.2.1", "8080", "/?key=a1"},
        {"http://192.0.2.1:8080/cr#frag", "192.0.2.1", "8080", "/cr"},
        {" http://192.0.2.1:08080/cr\r\n", "192.0.2.1", "8080", "/cr"},
        {"http://192.0.2.1:/cr", "192.0.2.1", "80", "/cr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        ASSERT_EQ(run({"device", "set", "Gw", "--cpe-address", "old", "--cpe-port", "1",
                       "--cpe-path", "/old", "--cpe-username", "cpe"})
                      .code,
                  0);
        StoreReportedUrl("Gw", c.reported);
        auto set = run({"device", "set", "GW", "--cpe-address-from-last-inform"});
        ASSERT_EQ(set.code, 0) << set.err;
        EXPECT_EQ(set.err, "");
        const DeviceProfile stored = StoredProfile("Gw");
        EXPECT_EQ(stored.CPEAddress, c.address);
        EXPECT_EQ(stored.CPEPort, c.port);
        EXPECT_EQ(stored.CPEPath, c.path);
        EXPECT_EQ(stored.CPEUsername, "cpe");
        EXPECT_EQ(stored.ReportedConnectionRequestURL, c.reported);
    }
    // With the other settings given at once, all of them are stored.
    StoreReportedUrl("Gw", "http://198.51.100.4:7547/x");
    auto combined = run({"device", "set", "Gw", "--cpe-address-from-last-inform", "--cpe-username",
                         "new", "--values-by-name", "yes", "--acs-port", "9000"});
    ASSERT_EQ(combined.code, 0) << combined.err;
    const DeviceProfile stored = StoredProfile("Gw");
    EXPECT_EQ(stored.CPEAddress, "198.51.100.4");
    EXPECT_EQ(stored.CPEUsername, "new");
    EXPECT_EQ(stored.ValuesByName, "1");
    EXPECT_EQ(stored.ACSPort, "9000");
}

TEST_F(CliDevices, ReportedUrlThatCannotBeTakenChangesNothing) {
    ASSERT_EQ(run({"device", "set", "Gw", "--cpe-address", "192.0.2.50", "--cpe-port", "7547",
                   "--cpe-path", "/keep"})
                  .code,
              0);
    const std::string none =
        "Error: The device has not reported a connection request address yet.\n";
    const auto unusable = [](const std::string& url) {
        return "Error: The connection request URL the device reported cannot be used: \"" + url +
               "\" (not http://HOST[:PORT][/PATH]).\n";
    };
    const struct {
        std::string reported;
        std::string error;
    } cases[] = {
        {"", none},
        {"https://192.0.2.1:7547/", unusable("https://192.0.2.1:7547/")},
        {"ftp://192.0.2.1/", unusable("ftp://192.0.2.1/")},
        {"192.0.2.1:7547/cr", unusable("192.0.2.1:7547/cr")},
        {"http://", unusable("http://")},
        {"http://:7547/", unusable("http://:7547/")},
        {"http://user:pw@192.0.2.1/", unusable("http://user:pw@192.0.2.1/")},
        {"http://192.0.2.1:0/", unusable("http://192.0.2.1:0/")},
        {"http://192.0.2.1:65536/", unusable("http://192.0.2.1:65536/")},
        {"http://192.0.2.1:75x/", unusable("http://192.0.2.1:75x/")},
        {"http://2001:db8::7/", unusable("http://2001:db8::7/")},
        {"http://[2001:db8::7/", unusable("http://[2001:db8::7/")},
        {"http://[192.0.2.1]/", unusable("http://[192.0.2.1]/")},
        {"http://[2001:db8::7]x/", unusable("http://[2001:db8::7]x/")},
        {"http://192.0.2.1/a b", unusable("http://192.0.2.1/a b")},
        {"http://192.0.2.1/\x01", unusable("http://192.0.2.1/\\x01")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        StoreReportedUrl("Gw", c.reported);
        auto result = run({"device", "set", "Gw", "--cpe-address-from-last-inform",
                           "--cpe-username", "not stored"});
        EXPECT_EQ(result.code, cli::kExitUsage);
        EXPECT_EQ(result.err, c.error);
        const DeviceProfile stored = StoredProfile("Gw");
        EXPECT_EQ(stored.CPEAddress, "192.0.2.50");
        EXPECT_EQ(stored.CPEPort, "7547");
        EXPECT_EQ(stored.CPEPath, "/keep");
        EXPECT_EQ(stored.CPEUsername, "");
    }

    // A device not stored has reported nothing: it is not made.
    auto fresh = run({"device", "set", "New", "--cpe-address-from-last-inform"});
    EXPECT_EQ(fresh.code, cli::kExitUsage);
    EXPECT_EQ(fresh.err, none);
    EXPECT_EQ(run({"devices"}).out, "Gw\n");

    // Which would win is not guessed: the settings it sets cannot be given beside it.
    StoreReportedUrl("Gw", "http://192.0.2.1:7547/cr");
    for (const char* option : {"--cpe-port", "--cpe-address", "--cpe-path"}) {
        auto both = run({"device", "set", "Gw", "--cpe-address-from-last-inform", option, "1"});
        EXPECT_EQ(both.code, cli::kExitUsage) << option;
        EXPECT_NE(both.err.find("excludes"), std::string::npos) << both.err;
        EXPECT_EQ(StoredProfile("Gw").CPEAddress, "192.0.2.50") << option;
    }
}

TEST_F(CliDevices, EmptySecretsShowEmptyAndSettingsCanBeCleared) {
    ASSERT_EQ(run({"device", "set", "R", "--cpe-port", "7547", "--acs-password", "x"}).code, 0);
    ASSERT_EQ(run({"device", "set", "R", "--acs-password", ""}).code, 0);
    auto show = run({"device", "show", "R"});
    EXPECT_NE(show.out.find("ACSPassword\n"), std::string::npos) << show.out;
    EXPECT_EQ(StoredProfile("R").ACSPassword, "");
}

TEST_F(CliDevices, PasswordsFromStandardInput) {
    auto set = run({"device", "set", "R", "--acs-password-stdin", "--cpe-password-stdin"},
                   Options().input("acs pass\r\ncpe pass\n"));
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(StoredProfile("R").ACSPassword, "acs pass");
    EXPECT_EQ(StoredProfile("R").CPEPassword, "cpe pass");

    auto missing = run({"device", "set", "R", "--cpe-password-stdin"}, Options().input(""));
    EXPECT_EQ(missing.code, cli::kExitUsage);
    EXPECT_NE(missing.err.find("No CPE password on standard input"), std::string::npos);
    EXPECT_EQ(StoredProfile("R").CPEPassword, "cpe pass");

    auto help = run({"device", "set", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--acs-password-stdin"), std::string::npos);
    EXPECT_NE(help.out.find("process list"), std::string::npos);
}

// With standard input a terminal, the password is typed there: without echo.
TEST_F(CliDevices, PasswordsTypedAtTheTerminalAreNotShown) {
    ScriptedPrompter typed({"acs typed", "cpe typed"});
    auto set = run({"device", "set", "R", "--acs-password-stdin", "--cpe-password-stdin"},
                   Options().answers(&typed).input("not read\nnot read\n"));
    ASSERT_EQ(set.code, 0) << set.err;
    const auto prompts = typed.prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].text, "ACS password: ");
    EXPECT_EQ(prompts[1].text, "CPE password: ");
    EXPECT_FALSE(prompts[0].echo);
    EXPECT_FALSE(prompts[1].echo);
    EXPECT_EQ(StoredProfile("R").ACSPassword, "acs typed");
    EXPECT_EQ(StoredProfile("R").CPEPassword, "cpe typed");

    ScriptedPrompter none({});
    auto missing = run({"device", "set", "R", "--cpe-password-stdin"}, Options().answers(&none));
    EXPECT_EQ(missing.code, cli::kExitUsage);
    EXPECT_EQ(StoredProfile("R").CPEPassword, "cpe typed");
}

TEST_F(CliDevices, RefusedSettingsChangeNothing) {
    ASSERT_EQ(run({"device", "set", "R", "--cpe-port", "7547"}).code, 0);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"device", "set", "R", "--cpe-port", "0"}, "Error: Invalid CPE port number.\n"},
        {{"device", "set", "R", "--cpe-port", "-3"}, "Error: Invalid CPE port number.\n"},
        {{"device", "set", "R", "--cpe-port", "abc"}, "Error: Invalid CPE port number.\n"},
        {{"device", "set", "R", "--cpe-port", "65536"}, "Error: Invalid CPE port number.\n"},
        {{"device", "set", "New", "--cpe-port", "0"}, "Error: Invalid CPE port number.\n"},
        {{"device", "set", "R", "--acs-port", "0"}, "Error: Invalid ACS port number.\n"},
        {{"device", "set", "a\\b"}, "Error: Invalid device name.\n"},
        {{"device", "set", ""}, "Error: Invalid device name.\n"},
        {{"device", "set", "caf\xe9"}, "Error: Device names and settings must be UTF-8 text.\n"},
        {{"device", "set", "R", "--cpe-path", "/\xc0\xaf"},
         "Error: Device names and settings must be UTF-8 text.\n"},
        {{"device", "set", "R", "--cpe-username", "\xed\xa0\x80"},
         "Error: Device names and settings must be UTF-8 text.\n"},
        {{"device", "set", "Two\nLines"}, "Error: Invalid device name.\n"},
        {{"device", "set", "Esc\x1b[2J"}, "Error: Invalid device name.\n"},
        {{"device", "set", "R", "--acs-path", "acs"},
         "Error: Invalid ACS path (it must start with /).\n"},
        {{"device", "set", "R", "--cpe-address", "admin:pw@192.0.2.1"},
         "Error: Invalid CPE address (the user name and password go in --cpe-username and "
         "--cpe-password).\n"},
    };
    for (const Case& c : cases) {
        auto result = run(c.args);
        EXPECT_EQ(result.code, cli::kExitUsage) << c.args[3];
        EXPECT_EQ(result.err, c.error) << c.args[3];
    }
    EXPECT_EQ(run({"devices"}).out, "R\n");
    EXPECT_EQ(StoredProfile("R").CPEPort, "7547");
    // Text in other scripts is fine.
    ASSERT_EQ(run({"device", "set", "Café ☕", "--cpe-path", "/ü"}).code, 0);
    EXPECT_EQ(StoredProfile("Café ☕").CPEPath, "/ü");
}

// Settings that could never work are refused with the setting named, the
// device's stored settings untouched: control characters anywhere, an
// address with a port or a space, a proxy without a host or with no port, an
// ACS path with a query (the device would get 404 for ever).
TEST_F(CliDevices, SettingsThatCannotWorkAreRefusedByName) {
    ASSERT_EQ(run({"device", "set", "R", "--cpe-port", "7547", "--cpe-address", "192.0.2.1",
                   "--cpe-proxy", "proxy.lan:3128", "--acs-path", "/acs"})
                  .code,
              0);
    const DeviceProfile before = StoredProfile("R");
    const std::string control = " (it contains control characters).\n";
    const struct {
        const char* option;
        std::string value;
        std::string error;
    } cases[] = {
        {"--acs-path", "/acs\x01", "Error: Invalid ACS path" + control},
        {"--acs-username", "a\nb", "Error: Invalid ACS user name" + control},
        {"--acs-password", "p\x1b[2J", "Error: Invalid ACS password" + control},
        {"--cpe-path", "/cr\r\nX: 1", "Error: Invalid CPE path" + control},
        {"--cpe-address", "192.0.2.1\t", "Error: Invalid CPE address" + control},
        {"--cpe-proxy", "p\x7f:80", "Error: Invalid CPE proxy" + control},
        {"--cpe-username", "u\x02", "Error: Invalid CPE user name" + control},
        {"--cpe-password", "\x03", "Error: Invalid CPE password" + control},
        {"--cpe-address", "127.0.0.1:80",
         "Error: Invalid CPE address \"127.0.0.1:80\" (a host name or IP address; the port goes "
         "in the CPE port).\n"},
        {"--cpe-address", "a b",
         "Error: Invalid CPE address \"a b\" (a host name or IP address, optionally followed by "
         "/PATH).\n"},
        {"--cpe-proxy", "host:99999",
         "Error: Invalid CPE proxy (HOST:PORT, the port 1 to 65535).\n"},
        {"--cpe-proxy", ":80", "Error: Invalid CPE proxy (HOST:PORT, the port 1 to 65535).\n"},
        {"--acs-path", "/acs?x=1",
         "Error: Invalid ACS path (no spaces, \"?\" or \"#\": it is matched as a path).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        auto result = run({"device", "set", "R", c.option, c.value});
        EXPECT_EQ(result.code, cli::kExitUsage);
        EXPECT_EQ(result.err, c.error);
        EXPECT_EQ(StoredProfile("R"), before);
    }
    // An empty address still means this computer's public address.
    ASSERT_EQ(run({"device", "set", "R", "--cpe-address", ""}).code, 0);
    EXPECT_EQ(StoredProfile("R").CPEAddress, "");
}

TEST_F(CliDevices, UnknownDeviceIsAUsageError) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"device", "show", "nope"},
                                                 {"device", "remove", "nope"},
                                                 {"get", "nope", "InternetGatewayDevice."},
                                                 {"reboot", "nope", "--yes"},
                                                 {"factory-reset", "nope"}}) {
        auto result = run(args);
        EXPECT_EQ(result.code, cli::kExitUsage) << args[0];
        EXPECT_NE(result.err.find("No device named \"nope\""), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Nothing was asked and nothing started: the logs of the last session are untouched.
    EXPECT_FALSE(std::filesystem::exists(logFolder() / "TR-069Status.log"));
}

// Text XML cannot carry is the operator's input error: nothing is sent.
TEST_F(CliDevices, ControlCharactersInASentTextAreAUsageError) {
    ASSERT_EQ(run({"device", "set", "R", "--cpe-port", "7547"}).code, 0);
    const std::string control = "it contains control characters.";
    const std::string notUtf8 = "it is not UTF-8 text.";
    const std::vector<std::tuple<std::vector<std::string>, std::string, std::string>> cases = {
        {{"set", "R", "InternetGatewayDevice.X", "a\x01b"}, "parameter value", control},
        {{"get", "R", "InternetGatewayDevice.\x1b"}, "parameter path", control},
        {{"set", "R", "InternetGatewayDevice.X", "caf\xe9"}, "parameter value", notUtf8},
        {{"ping", "R", "host\xff"}, "ping Host", notUtf8},
    };
    for (const auto& [args, field, why] : cases) {
        auto result = run(args);
        EXPECT_EQ(result.code, cli::kExitUsage) << field;
        EXPECT_EQ(result.err, "Error: The " + field + " cannot be sent: " + why + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(logFolder() / "TR-069Status.log"));
}

TEST_F(CliDevices, UsageErrorsExitTwo) {
    ASSERT_EQ(run({"device", "set", "R", "--cpe-port", "7547"}).code, 0);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"device"},
        {"device", "show"},
        {"get", "R"},
        {"stats", "R", "bogus"},
        {"get", "R", "X.", "--format", "xml"},
        {"get", "R", "X.", "--timeout", "soon"},
        {"ping", "R", "10.0.0.1", "--repetitions", "-1"},
        {"logs", "--connection", "--operation"},
        {"device", "set", "R", "--acs-password", "a", "--acs-password-stdin"},
        {"devices", "--bogus"},
    };
    for (const auto& args : cases) {
        auto result = run(args);
        std::string line;
        for (const auto& arg : args) line += arg + " ";
        EXPECT_EQ(result.code, cli::kExitUsage) << line;
        EXPECT_FALSE(result.err.empty()) << line;
    }
}

TEST_F(CliDevices, HelpListsCommandsAndExitCodes) {
    auto help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* word :
         {"devices", "device", "get", "stats", "set", "ping", "download", "upload", "reboot",
          "factory-reset", "logs", "Exit codes", "HALYARD_LOOPBACK_ONLY"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    // --timeout is the session limit on every operation, --session-timeout its
    // other name; the ping's and the traceroute's own per-try limit is --try-timeout.
    for (const char* command : {"ping", "traceroute", "get", "download"}) {
        const auto commandHelp = run({command, "--help"});
        EXPECT_NE(commandHelp.out.find("--timeout,--session-timeout UINT"), std::string::npos)
            << commandHelp.out;
    }
    EXPECT_NE(run({"ping", "--help"}).out.find("--try-timeout UINT=4000"), std::string::npos);
    EXPECT_NE(run({"traceroute", "--help"}).out.find("--try-timeout UINT"), std::string::npos);
    EXPECT_EQ(run({"get", "--help"}).out.find("--try-timeout"), std::string::npos);
    EXPECT_EQ(run({"get", "--help"}).out.find("--loopback-only"), std::string::npos);
}

TEST_F(CliDevices, StoreThatCannotBeOpenedIsACleanError) {
    // The settings folder's place is taken by a file.
    std::filesystem::create_directories(root() / "config");
    std::ofstream(root() / "config" / "Corvane") << "not a folder";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"devices"}, {"device", "set", "R"}, {"get", "R", "X."}}) {
        auto result = run(args);
        EXPECT_EQ(result.code, cli::kExitStore) << args[0];
        EXPECT_EQ(result.err.rfind("Error: ", 0), 0u) << result.err;
    }
}

TEST_F(CliDevices, DamagedStoreIsNeitherReplacedNorEmptied) {
    const auto file = SettingsRegistry::defaultPath();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "this is not a settings store, but it is ours";
    auto result = run({"device", "set", "R", "--cpe-port", "1"});
    EXPECT_EQ(result.code, cli::kExitStore);
    EXPECT_EQ(ReadFileBytes(file), "this is not a settings store, but it is ours");
}

}  // namespace
}  // namespace halyard::test
