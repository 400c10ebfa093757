/*
 * Shows an operation's progress on standard error for the command-line program and relays its
 * prompts and messages. A single status line is redrawn in place with the erase sequence; it holds
 * the status text and the number of rows received so far. Every method that touches that state
 * locks mutex_, so they can be called from different threads. clearProgress stops drawing for
 * good. askCredentials erases the line while it prompts and redraws it afterwards. Messages are
 * only collected for the caller to read later.
 */
#include "cli/CliObserver.h"

#include <ostream>

#include "cli/Interrupt.h"
#include "cli/Prompter.h"
#include "cli/TerminalText.h"
#include "results/ResultsTable.h"

namespace halyard::cli {

namespace {

constexpr const char* kWaiting = "Waiting for CPE reply...";
// Carriage return, then erase to the end of the line.
constexpr const char* kEraseLine = "\r\033[K";

// The message is ours, but it names the host and the realm the device sent:
// its own line ends stay, everything else is made visible.
std::string PrintableLines(const std::string& message) {
    // For example "host a\r\nrealm b" gives "host a\nrealm b\n". Each line loses one trailing CR,
    // is passed through Printable and always gets a newline, the last line included. An empty
    // message yields a single newline.
    std::string shown;
    std::size_t start = 0;
    // <= rather than < so the text after the last newline is still emitted, even when it is empty.
    while (start <= message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos) end = message.size();
        std::string_view line(message.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        shown += Printable(line) + "\n";
        start = end + 1;
    }
    return shown;
}

}  // namespace

CliObserver::CliObserver(std::ostream& err, bool showProgress, Prompter* prompter,
                         Interrupt& interrupt, const ResultsTable& results)
    : err_(err),
      showProgress_(showProgress),
      prompter_(prompter),
      interrupt_(interrupt),
      results_(results) {}

void CliObserver::startWaiting() {
    std::lock_guard lock(mutex_);
    status_ = kWaiting;
    drawLocked();
}

void CliObserver::setStatusLine(const std::string& text) {
    std::lock_guard lock(mutex_);
    status_ = text;
    drawLocked();
}

void CliObserver::tick() {
    std::lock_guard lock(mutex_);
    // Redraws only when the row count changed since the last draw, so frequent ticks write
    // nothing.
    if (results_.rowCount() != rowsShown_) drawLocked();
}

void CliObserver::closeWaitDialog() { clearProgress(); }

void CliObserver::clearProgress() {
    std::lock_guard lock(mutex_);
    eraseLocked();
    // After this, drawLocked returns at once, so a late status change, tick or prompt cannot bring
    // the line back.
    progressOver_ = true;
}

void CliObserver::showMessage(const std::string& text) {
    std::lock_guard lock(mutex_);
    messages_.push_back(text);
}

std::optional<Credentials> CliObserver::askCredentials(const std::string& message) {
    // With no terminal to ask on, credentials count as not given.
    if (!prompter_) return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        // The line is erased before prompting, and the lock is released before waiting for input.
        eraseLocked();
    }
    prompter_->show(PrintableLines(message));
    std::optional<Credentials> typed;
    // The password is asked only after a username was read, and the false argument asks for it
    // without echo. Cancelling either prompt gives nullopt.
    if (auto user = prompter_->readLine("Username: ", true, cancelPrompts_)) {
        if (auto password = prompter_->readLine("Password: ", false, cancelPrompts_)) {
            typed = Credentials{std::move(*user), std::move(*password)};
        }
    }
    std::lock_guard lock(mutex_);
    // Redrawn on every path, unless clearProgress ran in the meantime.
    drawLocked();
    return typed;
}

void CliObserver::runFinished() { interrupt_.wake(); }

std::vector<std::string> CliObserver::messages() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock.
    return messages_;
}

void CliObserver::drawLocked() {
    if (!showProgress_ || progressOver_) return;
    rowsShown_ = results_.rowCount();
    std::string line = Printable(status_);
    // For example, status "Waiting for CPE reply..." with 3 rows shows "Waiting for CPE reply... 3
    // rows received". One row gives "row", and none shows the status alone.
    if (rowsShown_ > 0) {
        line +=
            " " + std::to_string(rowsShown_) + (rowsShown_ == 1 ? " row" : " rows") + " received";
    }
    // The erase sequence overwrites the previous draw in place. lineDrawn_ lets eraseLocked skip
    // the erase when nothing is on screen.
    err_ << kEraseLine << line << std::flush;
    lineDrawn_ = true;
}

void CliObserver::eraseLocked() {
    if (!lineDrawn_) return;
    err_ << kEraseLine << std::flush;
    lineDrawn_ = false;
}

}  // namespace halyard::cli
