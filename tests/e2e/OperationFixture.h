#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/Loopback.h"
#include "../support/RecordingObserver.h"
#include "../support/TempFolder.h"
#include "LoopbackSim.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "session/OperationRun.h"
#include "session/SessionLogs.h"
#include "sim/CpeSimulator.h"
#include "store/DeviceProfile.h"

namespace halyard::test {

// The log's lines without their leading date/time stamp: main lines keep what
// follows " - ", detail lines keep the tab and what follows the time.
inline std::vector<std::string> LogMessages(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::istringstream in(ReadFileBytes(file));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '\t') {
            const auto space = line.find(' ');
            out.push_back("\t" + (space == std::string::npos ? line : line.substr(space + 1)));
            continue;
        }
        const auto dash = line.find(" - ");
        out.push_back(dash == std::string::npos ? line : line.substr(dash + 3));
    }
    return out;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const auto& seen : lines)
        if (seen == line) return true;
    return false;
}

// One simulated gateway on loopback and a stored profile pointing at it; each
// test runs one operation through OperationRun and looks at rows, observer
// calls and both logs. Each run listens on a port the system chooses, and the
// simulator is pointed at it before the connection request goes out.
class OperationE2E : public ::testing::Test {
  protected:
    static constexpr auto kDeadline = std::chrono::seconds(20);

    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("halyard-e2e-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        logs_ = std::make_unique<SessionLogs>(folder_);
        profile_.ACSPort = "0";
        profile_.ACSPath = "/acs";
        profile_.CPEAddress = "127.0.0.1";
        profile_.CPEPath = "/";
        profile_.CPEUsername = "cpe";
        profile_.CPEPassword = "secret";
    }
    void TearDown() override {
        if (run_) {
            run_->stop();
            run_->wait();
        }
        if (sim_) sim_->stop();
        // The logs may still be deleting the last run's old files: they are
        // done once gone, and only then is the folder removed.
        run_.reset();
        logs_.reset();
        std::filesystem::remove_all(folder_);
    }

    // The ACS URL of the run started last; before any, one that a run
    // started later replaces.
    std::string acsUrl() const { return "http://127.0.0.1:" + std::to_string(acsPort_) + "/acs"; }
    SimOptions simOptions() const { return LoopbackSimOptions(acsUrl()); }
    void startSim(SimOptions options) {
        ASSERT_NO_FATAL_FAILURE(StartSim(sim_, std::move(options)));
        profile_.CPEPort = std::to_string(sim_->connectionRequestPort());
    }
    void startSim() { startSim(simOptions()); }

    void startRun(const OperationRequest& request, OperationRunOptions options = {}) {
        options.loopbackOnly = true;
        options.acceptPortZero = true;
        OperationEnvironment env{*logs_,
                                 results_,
                                 types_,
                                 [this](const std::string& name) {
                                     return name == "gateway" ? profile_ : DeviceProfile{};
                                 },
                                 [] { return std::string("http://127.0.0.1:1/"); },
                                 {},
                                 [this](std::uint16_t port) {
                                     acsPort_ = port;
                                     if (sim_) sim_->setAcsUrl(acsUrl());
                                 }};
        run_ = std::make_unique<OperationRun>(env, options);
        run_->start(request, "gateway", observer_);
    }
    // Waits for the run to end by itself; stops it when the deadline passes.
    bool finishRun() {
        const bool ended = observer_->waitFor("runFinished", kDeadline);
        if (!ended) run_->stop();
        run_->wait();
        return ended;
    }
    RunOutcome runOperation(const OperationRequest& request, OperationRunOptions options = {}) {
        startRun(request, options);
        EXPECT_TRUE(finishRun()) << "the run did not end in time";
        return run_->outcome();
    }

    std::vector<std::string> operationLog() const { return LogMessages(logs_->operationLogPath()); }
    std::vector<std::string> connectionLog() const {
        return LogMessages(logs_->connectionLogPath());
    }
    // The observer calls a completed run makes around a result message.
    std::vector<std::string> completedCalls(const std::string& caption,
                                            const std::string& message = {}) const {
        std::vector<std::string> calls{"setStatusLine:" + caption, "closeWaitDialog",
                                       "fitResultColumns"};
        if (!message.empty()) calls.push_back("showMessage:" + message);
        calls.push_back("runFinished");
        return calls;
    }

    std::filesystem::path folder_;
    std::unique_ptr<SessionLogs> logs_;
    ResultsTable results_;
    ParameterTypes types_;
    DeviceProfile profile_;
    std::uint16_t acsPort_ = 0;  // where the run started last listens
    std::shared_ptr<RecordingObserver> observer_ = std::make_shared<RecordingObserver>();
    std::unique_ptr<CpeSimulator> sim_;
    std::unique_ptr<OperationRun> run_;
};

}  // namespace halyard::test
