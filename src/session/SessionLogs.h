#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace halyard {

// The two logs of the last session: the connection log ("TR-069Status.log")
// and the operation log ("TR-069Operation.log"). Callable from any thread;
// one writer at a time per file, so lines never interleave and none is lost.
// A line that cannot be written whole (a full disk) is dropped, never left in
// part (the session goes on); the write reports it so that callers that care
// can say so.
class SessionLogs {
  public:
    explicit SessionLogs(std::filesystem::path folder);

    // $XDG_STATE_HOME/Corvane/Halyard, or ~/.local/state/Corvane/Halyard.
    static std::filesystem::path defaultFolder();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path connectionLogPath() const;
    std::filesystem::path operationLogPath() const;

    // Date and time, " - ", the message, CR LF.
    bool writeConnectionLog(std::string_view message);
    // CR and LF removed; a message starting with TAB becomes a detail line
    // (TAB, time, blank, the rest), any other a main line as above.
    bool writeOperationLog(std::string_view message);
    // A CWMP message as a detail line, its secrets masked (MaskSecrets), CR
    // and LF removed; written out in pieces, never copied whole.
    bool writeOperationXml(std::string_view xml);
    void deleteConnectionLog();
    void deleteOperationLog();

  private:
    bool appendLine(const std::filesystem::path& file, const std::string& line);
    int openForAppend(const std::filesystem::path& file);
    void ensureFolder();

    std::filesystem::path folder_;
    std::mutex connectionMutex_;
    std::mutex operationMutex_;
};

// Formats one line as the logs write it, at the given local time. Exposed for
// tests and the viewer.
std::string FormatConnectionLine(std::string_view message, std::time_t when);
std::string FormatOperationLine(std::string_view message, std::time_t when);

}  // namespace halyard
