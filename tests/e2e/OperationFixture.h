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
#include "LoopbackSim.h"
#include "controls/ResultsTable.h"
#include "devices/DeviceProfile.h"
#include "logs/SessionLogs.h"
#include "session/OperationRun.h"
#include "session/ParameterTypes.h"
#include "sim/CpeSimulator.h"

namespace halyard::test {

// Every observer call of one run, in order, as "call" or "call:text".
class RecordingObserver : public SessionObserver {
  public:
    void setStatusLine(const std::string& text) override { record("setStatusLine:" + text); }
    void closeWaitDialog() override { record("closeWaitDialog"); }
    void showMessage(const std::string& text) override { record("showMessage:" + text); }
    std::optional<Credentials> askCredentials(const std::string& message) override {
        record("askCredentials:" + message);
        std::lock_guard lock(mutex_);
        return answer_;
    }
    void fitResultColumns() override { record("fitResultColumns"); }
    void runFinished() override { record("runFinished"); }

    void answerWith(std::optional<Credentials> answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The texts of every showMessage call.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& call : calls()) {
            if (call.rfind("showMessage:", 0) == 0) out.push_back(call.substr(12));
        }
        return out;
    }
    bool waitFor(const std::string& call, std::chrono::milliseconds limit) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            for (const auto& seen : calls_)
                if (seen.rfind(call, 0) == 0) return true;
            return false;
        });
    }

  private:
    void record(std::string call) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::optional<Credentials> answer_;
};

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log's lines without their leading date/time stamp: main lines keep what
// follows " - ", detail lines keep the tab and what follows the time.
inline std::vector<std::string> LogMessages(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::istringstream in(ReadWholeFile(file));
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
// calls and both logs.
class OperationE2E : public ::testing::Test {
  protected:
    static constexpr auto kDeadline = std::chrono::seconds(20);

    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("halyard-e2e-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        logs_ = std::make_unique<SessionLogs>(folder_);
        acsPort_ = FreeLoopbackPort();
        ASSERT_NE(acsPort_, 0);
        profile_.ACSPort = std::to_string(acsPort_);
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
        std::filesystem::remove_all(folder_);
    }

    SimOptions simOptions() const {
        return LoopbackSimOptions("http://127.0.0.1:" + profile_.ACSPort + "/acs");
    }
    void startSim(SimOptions options) {
        ASSERT_NO_FATAL_FAILURE(StartSim(sim_, std::move(options)));
        profile_.CPEPort = std::to_string(sim_->connectionRequestPort());
    }
    void startSim() { startSim(simOptions()); }

    void startRun(const OperationRequest& request, OperationRunOptions options = {}) {
        options.loopbackOnly = true;
        OperationEnvironment env{*logs_, results_, types_,
                                 [this](const std::string& name) {
                                     return name == "gateway" ? profile_ : DeviceProfile{};
                                 },
                                 [] { return std::string("http://127.0.0.1:1/"); }};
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
    std::uint16_t acsPort_ = 0;
    std::shared_ptr<RecordingObserver> observer_ = std::make_shared<RecordingObserver>();
    std::unique_ptr<CpeSimulator> sim_;
    std::unique_ptr<OperationRun> run_;
};

}  // namespace halyard::test
