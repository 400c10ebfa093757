#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace halyard {

class SecretPlaces;

// The two logs of the last session: the connection log ("TR-069Status.log")
// and the operation log ("TR-069Operation.log"). Callable from any thread;
// one writer at a time per file, so lines never interleave and none is lost.
// A line that cannot be written whole (a full disk) is dropped, never left in
// part (the session goes on); the write reports it so that callers that care
// can say so.
//
// A run writes each log through one descriptor, opened without following
// links, so a link planted at the log's name during the run gets nothing.
// Each log holds at most `limitBytes` of lines: the line that reaches it keeps
// what fits (a short head at least) and says how many bytes it left out;
// later lines are not written at all, only counted, and one line says how
// many when the log is closed (at the run's end).
class SessionLogs {
  public:
    static constexpr std::uint64_t kDefaultLimitBytes = 256ull * 1024 * 1024;
    // What the line that reaches the limit keeps of its text at least.
    static constexpr std::size_t kHeadPastLimit = 256;

    explicit SessionLogs(std::filesystem::path folder,
                         std::uint64_t limitBytes = kDefaultLimitBytes);
    ~SessionLogs();
    SessionLogs(const SessionLogs&) = delete;
    SessionLogs& operator=(const SessionLogs&) = delete;

    // $XDG_STATE_HOME/Corvane/Halyard, or ~/.local/state/Corvane/Halyard.
    static std::filesystem::path defaultFolder();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path connectionLogPath() const;
    std::filesystem::path operationLogPath() const;
    // Held by a run while it writes the logs; holds that run's process id and
    // was last written when the last run began.
    std::filesystem::path runLockPath() const;

    struct RunStart {
        // Another run holds the logs: nothing was touched. "Another operation
        // is running (process N)."
        std::string refusal;
        // The logs cannot be written in this run (a read-only folder, a
        // folder or foreign link in a log's place): the reason, said once.
        std::string unwritable;
    };
    // Begins a run's logs: takes the per-user run lock (a second run, in this
    // or another process, is refused), then empties both logs and opens them
    // for this run. Without the lock nothing is written, so two runs never
    // mix their lines.
    RunStart beginRun();
    // Ends a run that beginRun() let begin: once every such run here has
    // ended, closes the logs and lets runs elsewhere begin.
    void endRun();
    // Whether the last run could not write the logs: they then tell of an
    // earlier session.
    bool logsPredateLastRun() const;

    // Date and time, " - ", the message, CR LF.
    bool writeConnectionLog(std::string_view message);
    // CR and LF removed; a message starting with TAB becomes a detail line
    // (TAB, time, blank, the rest), any other a main line as above.
    bool writeOperationLog(std::string_view message);
    // A CWMP message as a detail line, its secrets masked (MaskSecrets), CR
    // and LF removed; written out in pieces, never copied whole. `secrets`,
    // when given, are the places found in `xml` beforehand.
    bool writeOperationXml(std::string_view xml, const SecretPlaces* secrets = nullptr);
    void deleteConnectionLog();
    void deleteOperationLog();

    // Lines of this run that could not be written (a full disk), and why the
    // first of them could not ("No space left on device"). Lines left out
    // past the limit are not failures.
    struct WriteFailures {
        std::uint64_t lines = 0;
        std::string reason;
    };
    WriteFailures writeFailures() const;

  private:
    struct LogFile {
        std::filesystem::path path;
        std::mutex mutex;
        int fd = -1;
        std::uint64_t written = 0;  // bytes in the file, for the limit
        bool full = false;          // the limit was reached
        std::uint64_t linesLeftOut = 0;
    };

    template <typename Produce>
    bool writeLine(LogFile& log, std::string_view prefix, Produce&& produce);
    bool openLocked(LogFile& log);
    void closeLocked(LogFile& log);
    void closeFullLocked(LogFile& log);
    void noteFailedLine(int error);
    // `aside` gets the last run's log, moved out of the way to be deleted.
    std::string startLocked(LogFile& log, std::vector<std::filesystem::path>& aside);
    void deleteLater(std::vector<std::filesystem::path> files);  // runMutex_ held
    void releaseLocked();                                        // runMutex_ held

    std::filesystem::path folder_;
    std::uint64_t limitBytes_;
    LogFile connection_;
    LogFile operation_;
    std::mutex runMutex_;  // guards lockFd_, runsHere_ and inRun_
    int lockFd_ = -1;
    int runsHere_ = 0;  // runs begun and not yet ended
    // Between beginRun and endRun: a log that could not be opened stays
    // closed instead of being opened anew for every line.
    std::atomic<bool> inRun_{false};
    mutable std::mutex failureMutex_;  // guards the two below
    std::uint64_t failedLines_ = 0;    // since the run began
    std::string firstFailure_;
    // Deletes the last run's logs: freeing a log of many megabytes takes
    // milliseconds a starting run need not wait for.
    std::thread deleting_;
};

// Formats one line as the logs write it, at the given local time. Exposed for
// tests and the viewer.
std::string FormatConnectionLine(std::string_view message, std::time_t when);
std::string FormatOperationLine(std::string_view message, std::time_t when);

}  // namespace halyard
