// Several gateways on one ACS port: a run acts on the chosen device alone,
// whatever the others send; every device that informs is heard.
#include <nlohmann/json.hpp>

#include <set>
#include <sstream>
#include <thread>

#include "CliSimFixture.h"
#include "cli/ExitCodes.h"
#include "sim/CpeSimulator.h"

namespace halyard::test {
namespace {

constexpr const char* kSerial = "InternetGatewayDevice.DeviceInfo.SerialNumber";
constexpr const char* kAlpha = "00A0C5-HG2200-ALPHA001";
constexpr const char* kBeta = "00A0C5-HG2200-BETA002";

class TwoGateways : public CliSim {
  protected:
    // The chosen gateway answers slowly, so that the other one's periodic
    // Informs (every second) come while the run is serving it.
    void startBoth() {
        SimOptions alpha = simOptions();
        alpha.serialNumber = "ALPHA001";
        alpha.slowReplyMs = 700;
        startSimAndDevice(alpha);
        SimOptions beta = simOptions();
        beta.serialNumber = "BETA002";
        beta.periodicSeconds = 1;
        StartSim(other_, beta);
    }
    void TearDown() override {
        if (other_) other_->stop();
        CliSim::TearDown();
    }
    // What "device show" says of the pinned identity; "" when none is.
    std::string storedIdentity() {
        auto shown = run({"device", "show", "Gateway"});
        const auto at = shown.out.find("DeviceIdentity ");
        if (at == std::string::npos) return {};
        const auto end = shown.out.find('\n', at);
        return shown.out.substr(at + 15, end - at - 15);
    }

    std::unique_ptr<CpeSimulator> other_;
};

// Reads and a reboot reach the chosen gateway alone, whether its identity
// is pinned beforehand or pinned by the run's connection request.
TEST_F(TwoGateways, OnlyTheChosenGatewayIsActedOn) {
    struct Case {
        const char* name;
        bool pinFirst;
        std::vector<std::string> args;
        bool reads;
    };
    const Case cases[] = {
        {"read, nothing pinned", false, {"get", "Gateway", kSerial}, true},
        {"read, pinned", true, {"get", "Gateway", kSerial}, true},
        {"reboot, nothing pinned", false, {"reboot", "Gateway", "--yes"}, false},
        {"reboot, pinned", true, {"reboot", "Gateway", "--yes"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startBoth();
        if (c.pinFirst) {
            ASSERT_EQ(run({"device", "set", "Gateway", "--identity", kAlpha}).code, 0);
        }
        const auto result = cli(c.args);
        ASSERT_EQ(result.code, 0) << result.err;
        if (c.reads) {
            EXPECT_NE(result.out.find("ALPHA001"), std::string::npos) << result.out;
        }
        EXPECT_EQ(result.out.find("BETA002"), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(std::string("left alone: ") + kBeta + " from 127.0.0.1"),
                  std::string::npos)
            << result.err;
        EXPECT_TRUE(other_->rpcsAsked().empty())
            << "the other gateway was asked " << other_->rpcsAsked().front();
        EXPECT_FALSE(sim_->rpcsAsked().empty());
        EXPECT_EQ(storedIdentity(), kAlpha);
        EXPECT_NE(operationLog().find(std::string("Left alone: another device informed: ") + kBeta +
                                      " from 127.0.0.1"),
                  std::string::npos);
        other_->stop();
        other_.reset();
        sim_->stop();
        sim_.reset();
        ASSERT_EQ(run({"device", "remove", "Gateway"}).code, 0);
    }
}

// A gateway pinned to another identity is never served: the run waits for
// its own device and says which one informed instead.
TEST_F(TwoGateways, AnotherPinnedIdentityTimesOutNamingWhoInformed) {
    startBoth();
    ASSERT_EQ(run({"device", "set", "Gateway", "--identity", "00A0C5-HG2200-GAMMA003"}).code, 0);
    const auto result = cli({"get", "Gateway", kSerial, "--timeout", "3"});
    EXPECT_EQ(result.code, cli::kExitStopped);
    EXPECT_NE(result.err.find("Error: No answer from 00A0C5-HG2200-GAMMA003 within 3 seconds; "
                              "another device informed and was left alone: "),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(kBeta), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(kAlpha), std::string::npos) << result.err;
    EXPECT_TRUE(sim_->rpcsAsked().empty());
    EXPECT_TRUE(other_->rpcsAsked().empty());
}

// Forgetting the identity lets the next run pin the device that answers.
TEST_F(TwoGateways, ForgottenIdentityIsPinnedAgain) {
    startBoth();
    ASSERT_EQ(run({"device", "set", "Gateway", "--identity", kBeta}).code, 0);
    ASSERT_EQ(run({"device", "set", "Gateway", "--identity", ""}).code, 0);
    EXPECT_EQ(storedIdentity(), "");
    const auto result = cli({"get", "Gateway", kSerial});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(storedIdentity(), kAlpha);
}

TEST_F(CliSim, IdentityWithControlCharacterIsRefused) {
    auto result = run({"device", "set", "Gateway", "--identity", "A\x1b[2JB"});
    EXPECT_EQ(result.code, cli::kExitUsage);
    EXPECT_NE(result.err.find("Error: Invalid identity: it holds a control character."),
              std::string::npos)
        << result.err;
    EXPECT_EQ(run({"devices"}).out, "");
}

// listen answers everyone and records them; heard lists them; add-heard
// makes a device that works.
TEST_F(CliSim, ListenRecordsEveryGatewayAndOneBecomesADevice) {
    std::vector<std::unique_ptr<CpeSimulator>> sims(3);
    for (std::size_t i = 0; i < sims.size(); ++i) {
        SimOptions options = simOptions();
        options.serialNumber = "S" + std::to_string(i + 1);
        options.productClass = i == 2 ? "HG2400" : "HG2200";
        options.periodicSeconds = 1;
        StartSim(sims[i], options);
    }
    const auto heardRows = [&] {
        const auto heard = run({"heard", "--format", "json"});
        EXPECT_EQ(heard.code, 0) << heard.err;
        return nlohmann::json::parse(heard.out);
    };
    cli::Interrupt interrupt;
    CliResult listened;
    std::thread listener([&] {
        listened = run({"listen", "--acs-port", std::to_string(acsPort_), "--acs-path", "/acs",
                        "--format", "json", "--duration", "60", "--loopback-only"},
                       Options().interruptedBy(&interrupt));
    });
    const bool allHeard = WaitFor([&] { return heardRows().size() == 3; }, std::chrono::seconds(30),
                                  std::chrono::milliseconds(100));
    interrupt.raise();
    listener.join();
    sims[0]->stop();
    sims[2]->stop();
    ASSERT_TRUE(allHeard);
    ASSERT_EQ(listened.code, 0) << listened.err;
    std::set<std::string> printed;
    std::istringstream lines(listened.out);
    for (std::string line; std::getline(lines, line);) {
        printed.insert(nlohmann::json::parse(line)["identity"].get<std::string>());
    }
    EXPECT_EQ(printed,
              (std::set<std::string>{"00A0C5-HG2200-S1", "00A0C5-HG2200-S2", "00A0C5-HG2400-S3"}));
    for (const auto& row : heardRows()) {
        EXPECT_EQ(row["address"], "127.0.0.1");
        EXPECT_EQ(row["acsPort"], std::to_string(acsPort_));
        EXPECT_EQ(row["acsPath"], "/acs");
        EXPECT_EQ(row["events"], "2 PERIODIC");
        EXPECT_EQ(row["pinnedBy"], "");
    }

    // The device made from one of them reaches it by the URL it reported.
    ASSERT_EQ(run({"device", "add-heard", "00A0C5-HG2200-S2", "Second"}).code, 0);
    sim_ = std::move(sims[1]);
    const auto shown = run({"device", "show", "Second"});
    EXPECT_NE(shown.out.find("DeviceIdentity 00A0C5-HG2200-S2"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("CPEPort      " + std::to_string(sim_->connectionRequestPort())),
              std::string::npos)
        << shown.out;
    ASSERT_EQ(run({"device", "set", "Second", "--cpe-username", "cpe", "--cpe-password-stdin"},
                  Options().input("secret\n"))
                  .code,
              0);
    const auto read = cli({"get", "Second", kSerial});
    ASSERT_EQ(read.code, 0) << read.err;
    EXPECT_NE(read.out.find(",S2"), std::string::npos) << read.out;
    EXPECT_NE(run({"heard"}).out.find("Second"), std::string::npos);

    const auto twice = run({"device", "add-heard", "00A0C5-HG2200-S2", "second"});
    EXPECT_EQ(twice.code, cli::kExitUsage);
    EXPECT_NE(twice.err.find("exists already"), std::string::npos) << twice.err;
    const auto unknown = run({"device", "add-heard", "nobody", "Third"});
    EXPECT_EQ(unknown.code, cli::kExitUsage);
    EXPECT_NE(unknown.err.find("No device with the identity \"nobody\""), std::string::npos);
}

}  // namespace
}  // namespace halyard::test
