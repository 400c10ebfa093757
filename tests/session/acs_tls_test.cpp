// The ACS port over TLS: the certificate Halyard makes and the operator's own,
// a device speaking plain HTTP to it told apart, and stalled handshakes that
// keep nobody out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "../support/ListenerHarness.h"
#include "../support/RawClient.h"
#include "../support/StrictDevice.h"
#include "../support/TempFolder.h"
#include "../support/WaitFor.h"
#include "session/AcsCertificateFiles.h"
#include "session/OperationRequests.h"
#include "session/TlsCertificate.h"
#include "session/TlsConnectionWatch.h"

namespace halyard::test {
namespace {

using Clock = std::chrono::system_clock;

TlsCredentials Made(const std::string& name) {
    std::string error;
    auto made = MakeSelfSignedCertificate({name, "localhost"}, {"127.0.0.1", "::1"}, 5, &error);
    EXPECT_TRUE(made) << error;
    return made.value_or(TlsCredentials{});
}

TEST(TlsCertificate, MadeCertificatesServeAndBadPairsAreRefused) {
    const TlsCredentials good = Made("acs.example");
    const TlsCredentials other = Made("other.example");
    const auto now = Clock::now();
    const struct {
        const char* what;
        TlsCredentials pair;
        Clock::time_point at;
        std::string problem;  // a prefix of what is said; empty: it serves
    } cases[] = {
        {"made now", good, now, ""},
        {"another's key",
         {good.certificatePem, other.keyPem},
         now,
         "The key does not match the certificate."},
        {"no certificate",
         {"not a certificate", good.keyPem},
         now,
         "The certificate is not a PEM certificate."},
        {"no key",
         {good.certificatePem, "-----BEGIN PRIVATE KEY-----\nAAAA\n"},
         now,
         "The key is not a PEM private key"},
        {"expired", good, now + std::chrono::hours(24 * 365 * 6), "The certificate expired on "},
        {"not yet valid", good, now - std::chrono::hours(2),
         "The certificate is not valid before "},
    };
    for (const auto& c : cases) {
        const std::string problem = CheckTlsCredentials(c.pair, c.at);
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "") << c.what;
        } else {
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.what << ": " << problem;
        }
    }
    const auto summary = SummarizeCertificate(good.certificatePem);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->alternativeNames,
              (std::vector<std::string>{"acs.example", "localhost", "127.0.0.1", "::1"}));
    EXPECT_EQ(summary->fingerprint.size(), 32u * 3 - 1);
}

TEST(AcsCertificateFiles, MadeOnceKeptPrivateAndRefusedWhenTheyCannotServe) {
    TempFolder folder;
    const AcsCertificateFiles files(folder.path() / "state");
    EXPECT_EQ(files.fingerprint(), "") << "none before first use";
    std::string error;
    const auto first = files.loadOrCreate(&error);
    ASSERT_TRUE(first) << error;
    for (const auto& file : {files.certificatePath(), files.keyPath()}) {
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    const auto again = files.loadOrCreate(&error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->certificatePem, first->certificatePem) << "made once, then kept";
    // A key replaced behind Halyard's back is a clear error before any run.
    std::ofstream(files.keyPath(), std::ios::trunc) << Made("x").keyPem;
    EXPECT_FALSE(files.loadOrCreate(&error));
    EXPECT_NE(error.find("The key does not match the certificate."), std::string::npos) << error;
}

TEST(TlsConnectionWatch, RequestLinesAreToldFromHandshakes) {
    const struct {
        std::string bytes;
        bool plain;
    } cases[] = {
        {"POST /acs HTTP/1.1\r\n", true},
        {"GET / HTTP/1.0\r\n", true},
        {"OPTIONS * HTTP/1.1", true},
        {std::string("\x16\x03\x01\x02\x00", 5), false},
        {"POST", false},
        {"post /acs", false},
        {"AB /", false},
        {std::string("\0\0", 2), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LooksLikePlainHttp(c.bytes.data(), c.bytes.size()), c.plain) << c.bytes;
    }
}

std::string WriteCertificate(const TempFolder& folder, const TlsCredentials& tls) {
    const auto file = folder.path() / "acs.pem";
    std::ofstream(file) << tls.certificatePem;
    return file.string();
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

// A device with Python's TLS and XML stacks, checking Halyard's certificate
// by its default rules, completes a read; the log names what TLS agreed.
TEST(AcsTlsRun, AStrictTlsDeviceCompletesARead) {
    TempFolder folder;
    const TlsCredentials tls = Made("acs.example");
    ListenerHarness harness(tls);
    harness.start(MakeCategoryRequest("InternetGatewayDevice.DeviceInfo"));
    const StrictDeviceRun device = RunStrictDevice(harness.url(), WriteCertificate(folder, tls));
    EXPECT_EQ(device.status, 0) << device.output;
    EXPECT_EQ(device.output, "InformResponse\nGetParameterNames\nGetParameterValues\nclosed\n");
    ASSERT_TRUE(harness.waitFinished());
    EXPECT_TRUE(Contains(harness.operationLogMessages(), "TLS connection from 127.0.0.1: TLS1."));
}

// A device given http:// knocks with plain HTTP on the HTTPS port: the
// operator is told, once, and the run goes on to serve the device that
// speaks TLS.
TEST(AcsTlsRun, PlainHttpOnTheHttpsPortIsToldAndTheRunGoesOn) {
    TempFolder folder;
    const TlsCredentials tls = Made("acs.example");
    ListenerHarness harness(tls);
    harness.start(MakeCategoryRequest("InternetGatewayDevice.DeviceInfo"));
    for (int i = 0; i < 2; ++i) {
        RawClient plain("127.0.0.1", harness.queue().port(), 2000);
        ASSERT_TRUE(plain.send("POST /acs HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n"));
        EXPECT_EQ(plain.readStatus(), 0) << "closed without an HTTP answer";
    }
    const std::string told = "A plain HTTP request came from 127.0.0.1 to the HTTPS port";
    ASSERT_TRUE(WaitFor([&] { return Contains(harness.observer().messages(), told); }));
    const StrictDeviceRun device = RunStrictDevice(harness.url(), WriteCertificate(folder, tls));
    EXPECT_EQ(device.status, 0) << device.output;
    ASSERT_TRUE(harness.waitFinished());
    const auto log = harness.operationLogMessages();
    EXPECT_EQ(std::count_if(
                  log.begin(), log.end(),
                  [&](const std::string& line) { return line.find(told) != std::string::npos; }),
              1);
}

// A hundred hosts that start a handshake and stall keep the device out of
// nothing: they hold connections the gate counts and the header deadline cuts.
TEST(AcsTlsRun, StalledHandshakesFromAHundredHostsLeaveRoomForTheDevice) {
    TempFolder folder;
    const TlsCredentials tls = Made("acs.example");
    ListenerHarness harness(tls);
    harness.start(MakeCategoryRequest("InternetGatewayDevice.DeviceInfo"));
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int host = 0; host < 100; ++host) {
        for (int i = 0; i < 4; ++i) {
            auto client = std::make_unique<RawClient>("127.0." + std::to_string(10 + host) + ".1",
                                                      harness.queue().port(), 2000);
            client->send(std::string("\x16\x03\x01\x02\x00\x01", 6));
            stalled.push_back(std::move(client));
        }
    }
    const auto started = std::chrono::steady_clock::now();
    const StrictDeviceRun device = RunStrictDevice(harness.url(), WriteCertificate(folder, tls));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("  device served after %.3f s beside 400 stalled handshakes\n", seconds);
    EXPECT_EQ(device.status, 0) << device.output;
    ASSERT_TRUE(harness.waitFinished());
}

}  // namespace
}  // namespace halyard::test
