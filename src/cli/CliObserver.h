#pragma once

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "session/SessionObserver.h"

namespace halyard {
class ResultsTable;
}

namespace halyard::cli {

class Interrupt;
class Prompter;

// The wait dialog on a terminal. Progress ("Waiting for CPE reply...", then
// the operation's caption and the rows received so far) is one line on
// standard error, redrawn in place, and only when standard error is a
// terminal. Messages are kept for the command to print once the run is over,
// after the results. Credentials are asked through the prompter; without one
// the prompt counts as cancelled.
class CliObserver : public SessionObserver {
  public:
    CliObserver(std::ostream& err, bool showProgress, Prompter* prompter, Interrupt& interrupt,
                const ResultsTable& results);

    void setStatusLine(const std::string& text) override;
    void closeWaitDialog() override;
    void showMessage(const std::string& text) override;
    std::optional<Credentials> askCredentials(const std::string& message) override;
    void runFinished() override;

    // Draws "Waiting for CPE reply..."; the run has not started yet.
    void startWaiting();
    // Redraws the progress line when the number of rows has changed.
    void tick();
    // Takes the progress line away for good.
    void clearProgress();
    // Ends a prompt that is waiting for the operator (Stop, timeout).
    void cancelPrompts() { cancelPrompts_ = true; }

    std::vector<std::string> messages() const;

  private:
    void drawLocked();
    void eraseLocked();

    std::ostream& err_;
    const bool showProgress_;
    Prompter* prompter_;
    Interrupt& interrupt_;
    const ResultsTable& results_;
    std::atomic<bool> cancelPrompts_{false};

    mutable std::mutex mutex_;  // guards everything below and the progress line
    std::string status_;
    std::size_t rowsShown_ = 0;
    bool lineDrawn_ = false;
    bool progressOver_ = false;
    std::vector<std::string> messages_;
};

}  // namespace halyard::cli
