// Devices whose ACS URL is https:// reach halyard-cli over TLS: the simulator
// checks the certificate the operator exported, and reads, sets, downloads and
// Digest all work as over HTTP.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CliSimFixture.h"
#include "ScriptedAcs.h"
#include "cli/ExitCodes.h"
#include "session/TlsCertificate.h"

namespace halyard::test {
namespace {

// A writable parameter; the set below sends it with the type xsd:unsignedInt.
const std::string kInterval = "InternetGatewayDevice.ManagementServer.PeriodicInformInterval";

class CliHttps : public CliSim {
  protected:
    // The certificate as the operator gives it to a device, then the device on https://.
    void startHttpsSimAndDevice(SimOptions options) {
        // The file under root() that the simulator is given as its CA file.
        const std::string certificate = (root() / "acs.pem").string();
        // Exporting must come before startSimAndDevice, so the file exists when the simulator
        // loads it.
        const auto exported = run({"acs-certificate", "--export", certificate});
        ASSERT_EQ(exported.code, 0) << exported.err;
        // The trailing "/acs/" must match what the operation log reports for the listener.
        options.acsUrl = "https://127.0.0.1:" + std::to_string(acsPort_) + "/acs/";
        options.acsCaFile = certificate;
        startSimAndDevice(std::move(options));
        // The CLI's device entry is switched to https only after the simulator starts. The show
        // check below confirms the scheme was stored.
        ASSERT_EQ(run({"device", "set", "Gateway", "--acs-https", "yes"}).code, 0);
        // The newlines on both sides make this match a whole line of the show output.
        EXPECT_NE(run({"device", "show", "Gateway"}).out.find("\nACSScheme    https\n"),
                  std::string::npos);
    }
};

TEST_F(CliHttps, ReadSetAndDownloadOverTls) {
    startHttpsSimAndDevice(simOptions());
    const auto read = cli({"get", "Gateway", "InternetGatewayDevice.DeviceInfo."});
    ASSERT_EQ(read.code, 0) << read.err;
    EXPECT_NE(read.out.find("InternetGatewayDevice.DeviceInfo.Manufacturer,Corvane"),
              std::string::npos);
    const std::string log = operationLog();
    EXPECT_NE(log.find("Listening on https://*:" + std::to_string(acsPort_) + "/acs/"),
              std::string::npos);
    // "TLS1." matches whichever TLS 1.x version the handshake agreed on.
    EXPECT_NE(log.find("TLS connection from 127.0.0.1: TLS1."), std::string::npos) << log;

    ASSERT_EQ(cli({"set", "Gateway", kInterval, "900", "--type", "xsd:unsignedInt"}).code, 0);
    // The value is checked on the simulator's side, not as the CLI reports it.
    EXPECT_EQ(sim_->parameterValue(kInterval), "900");

    // The ScriptedAcs acts here only as a file server at its own URL, from which the simulated
    // device downloads.
    ScriptedAcs files;  // only its file server is used
    ASSERT_TRUE(files.start());
    // 5000 bytes of 'f'; the simulator's last download must equal them exactly.
    const std::string firmware(5000, 'f');
    files.serveFile("/fw.bin", firmware);
    const auto download = cli({"download", "Gateway", files.url("/fw.bin"), "--file-type", "1"});
    ASSERT_EQ(download.code, 0) << download.err;
    EXPECT_EQ(sim_->lastDownload(), firmware);
}

TEST_F(CliHttps, DigestOverTls) {
    // The simulator requires Digest with these credentials; the CLI's device entry is given the
    // same credentials below.
    SimOptions options = simOptions();
    options.acsUsername = "acs";
    options.acsPassword = "pw";
    options.acsAuth = AcsAuth::Digest;
    startHttpsSimAndDevice(std::move(options));
    // Without a matching username, password and digest setting on the CLI side, the read would not
    // authenticate.
    ASSERT_EQ(run({"device", "set", "Gateway", "--acs-username", "acs", "--acs-password", "pw",
                   "--acs-auth", "digest"})
                  .code,
              0);
    const auto read = cli({"get", "Gateway", "InternetGatewayDevice.DeviceInfo.Manufacturer"});
    ASSERT_EQ(read.code, 0) << read.err;
    // The log line shows the Digest exchange ran, not only that the read succeeded.
    EXPECT_NE(operationLog().find("Authentication completed successfully"), std::string::npos);
}

// A device still given http:// knocks with plain HTTP on the HTTPS port: the
// operator is told why it never got through, not only that it was silent.
TEST_F(CliHttps, APlainHttpDeviceIsToldApart) {
    startHttpsSimAndDevice(simOptions());
    sim_->setAcsUrl("http://127.0.0.1:" + std::to_string(acsPort_) + "/acs/");
    const auto read =
        cli({"get", "Gateway", "InternetGatewayDevice.DeviceInfo.", "--timeout", "3"});
    // The timeout gives kExitStopped, and the error explains why the device never got through.
    EXPECT_EQ(read.code, cli::kExitStopped);
    EXPECT_NE(read.err.find("A plain HTTP request came from 127.0.0.1 to the HTTPS port"),
              std::string::npos)
        << read.err;
}

TEST_F(CliHttps, TheCertificateIsShownRenewedAndReplaced) {
    // With no options the command prints the current certificate; no simulator is needed.
    const auto shown = run({"acs-certificate"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_NE(shown.out.find("SHA-256 fingerprint: "), std::string::npos);
    EXPECT_NE(shown.out.find("127.0.0.1"), std::string::npos) << "an address it is valid for";
    const auto key = logFolder() / "acs-key.pem";
    // Masking with perms::all keeps only the permission bits, which must be exactly owner read and
    // write.
    EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const auto renewed = run({"acs-certificate", "--renew"});
    ASSERT_EQ(renewed.code, 0) << renewed.err;
    // The texts are compared from the fingerprint on, so a renewal must change the fingerprint.
    EXPECT_NE(renewed.out.substr(renewed.out.find("SHA-256")),
              shown.out.substr(shown.out.find("SHA-256")));

    // The operator's own pair: checked before it is taken.
    std::string error;
    // The two pairs are made separately, so other's key does not belong to own's certificate.
    const auto own = MakeSelfSignedCertificate({"acs.example"}, {}, 1, &error);
    const auto other = MakeSelfSignedCertificate({"other.example"}, {}, 1, &error);
    ASSERT_TRUE(own && other) << error;
    // The ofstream temporary is flushed and closed at the end of its statement, before the path is
    // returned and used.
    const auto write = [this](const char* name, const std::string& text) {
        std::ofstream(root() / name) << text;
        return (root() / name).string();
    };
    const std::string certificate = write("own.pem", own->certificatePem);
    const auto mismatched =
        run({"acs-certificate", "--use", certificate, write("other-key.pem", other->keyPem)});
    // The mismatched pair is refused as a usage error.
    EXPECT_EQ(mismatched.code, cli::kExitUsage);
    EXPECT_EQ(mismatched.err, "Error: The key does not match the certificate.\n");
    const auto missing = run({"acs-certificate", "--use", certificate, "/nonexistent/key.pem"});
    EXPECT_EQ(missing.code, cli::kExitUsage);
    // An unreadable key path is also a usage error, and the message names the path.
    EXPECT_NE(missing.err.find("/nonexistent/key.pem cannot be read"), std::string::npos);
    const auto used =
        run({"acs-certificate", "--use", certificate, write("own-key.pem", own->keyPem)});
    ASSERT_EQ(used.code, 0) << used.err;
    // The matching pair is taken, and its name is listed.
    EXPECT_NE(used.out.find("Names: acs.example"), std::string::npos) << used.out;
}

}  // namespace
}  // namespace halyard::test
