/*
 * Implements SessionObserver by adding each call, as a string, to a list guarded by a mutex and
 * notifying a condition variable. Tests on another thread can then read calls() or block in
 * waitFor until a call with a given prefix appears. askCredentials returns whatever answerWith
 * set, which is nullopt until it is set.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "session/SessionObserver.h"

namespace halyard::test {

// Every observer call of one run, in order, as "call" or "call:text".
class RecordingObserver : public SessionObserver {
  public:
    void setStatusLine(const std::string& text) override { record("setStatusLine:" + text); }
    void closeWaitDialog() override { record("closeWaitDialog"); }
    void showMessage(const std::string& text) override { record("showMessage:" + text); }
    std::optional<Credentials> askCredentials(const std::string& message) override {
        // The call is recorded before the answer is read, so a waiter sees the question even when
        // the answer is empty.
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
            // 12 is the length of "showMessage:".
            if (call.rfind("showMessage:", 0) == 0) out.push_back(call.substr(12));
        }
        return out;
    }
    bool waitFor(const std::string& call, std::chrono::milliseconds limit) const {
        std::unique_lock lock(mutex_);
        // Matching is by prefix, so "showMessage" matches "showMessage:Done". The predicate is
        // checked before any wait, so calls made earlier count too.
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
        // The notify comes after the lock is released.
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::optional<Credentials> answer_;
};

}  // namespace halyard::test
