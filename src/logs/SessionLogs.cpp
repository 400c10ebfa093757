/*
 * Appends timestamped lines to two log files in a per-user state folder, one for connection
 * messages and one for operation messages. Each write formats the line, creates the folder if it
 * is missing, opens the file in append mode, writes the whole line and closes the file again, so
 * no descriptor stays open between lines. Each log has its own mutex, held across formatting and
 * writing, so lines written from different threads don't interleave and a delete doesn't run
 * during a write to the same file.
 */
#include "logs/SessionLogs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace halyard {

namespace {

constexpr const char* kConnectionLogName = "TR-069Status.log";
constexpr const char* kOperationLogName = "TR-069Operation.log";

// The locale's date and time. The viewer splits main lines at the first
// " - ", so a locale format that produced one is mended.
std::string LocalTimeText(std::time_t when, bool withDate) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[128];
    // n is the length written, which is 0 when the text would not fit in 128 bytes, giving an
    // empty time text.
    const std::size_t n = std::strftime(buffer, sizeof buffer, withDate ? "%x %X" : "%X", &local);
    std::string text(buffer, n);
    // Each " - " becomes one space, and the search resumes where the replacement went, so "a - -
    // b" becomes "a - b" and then "a b".
    for (auto pos = text.find(" - "); pos != std::string::npos; pos = text.find(" - ", pos)) {
        text.replace(pos, 3, " ");
    }
    return text;
}

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // A short write advances by what was written and loops; any negative return fails the
        // whole write.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string FormatConnectionLine(std::string_view message, std::time_t when) {
    std::string line = LocalTimeText(when, true);
    // For example "12/31/24 10:15:00 - Connected\r\n", with the date and time in the locale's
    // format.
    line += " - ";
    line += message;
    line += "\r\n";
    return line;
}

std::string FormatOperationLine(std::string_view message, std::time_t when) {
    // Line breaks inside a message are dropped, so one message stays one line.
    // Copied span by span: a logged POST body can be megabytes long.
    message.remove_prefix(std::min(message.find_first_not_of("\r\n"), message.size()));
    // A message starting with a tab is a detail line, written as a tab, the time only and a space,
    // instead of date, time and " - ".
    const bool detail = !message.empty() && message.front() == '\t';
    if (detail) message.remove_prefix(1);
    std::string line =
        detail ? "\t" + LocalTimeText(when, false) + " " : LocalTimeText(when, true) + " - ";
    line.reserve(line.size() + message.size() + 2);
    // find_first_of would call memchr once per character; this is one pass.
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    for (auto it = message.begin(); it != message.end();) {
        const auto stop = std::find_if(it, message.end(), isBreak);
        line.append(it, stop);
        // Each break character is skipped with nothing put in its place, so "a\r\nb" becomes "ab".
        it = stop == message.end() ? stop : stop + 1;
    }
    line += "\r\n";
    return line;
}

SessionLogs::SessionLogs(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path SessionLogs::DefaultFolder() {
    // The variable is used only if it is set and non-empty; otherwise $HOME/.local/state is used,
    // or ./.local/state relative to the working folder when HOME is unset.
    const char* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
    if (state && *state) {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : ".") / ".local" / "state";
    }
    return base / "Corvane" / "Halyard";
}

std::filesystem::path SessionLogs::connectionLogPath() const { return folder_ / kConnectionLogName; }
std::filesystem::path SessionLogs::operationLogPath() const { return folder_ / kOperationLogName; }

bool SessionLogs::WriteConnectionLog(std::string_view message) {
    std::lock_guard lock(connectionMutex_);
    return appendLine(connectionLogPath(), FormatConnectionLine(message, std::time(nullptr)));
}

bool SessionLogs::WriteOperationLog(std::string_view message) {
    std::lock_guard lock(operationMutex_);
    return appendLine(operationLogPath(), FormatOperationLine(message, std::time(nullptr)));
}

void SessionLogs::DeleteConnectionLog() {
    std::lock_guard lock(connectionMutex_);
    std::error_code ignored;
    std::filesystem::remove(connectionLogPath(), ignored);
}

void SessionLogs::DeleteOperationLog() {
    std::lock_guard lock(operationMutex_);
    std::error_code ignored;
    std::filesystem::remove(operationLogPath(), ignored);
}

void SessionLogs::ensureFolder() {
    std::error_code ec;
    // An existing folder keeps its mode; only a folder created here is made owner-only, and only
    // the innermost one.
    if (std::filesystem::is_directory(folder_, ec)) return;
    std::filesystem::create_directories(folder_, ec);
    if (!ec) ::chmod(folder_.c_str(), 0700);
}

bool SessionLogs::appendLine(const std::filesystem::path& file, const std::string& line) {
    ensureFolder();
    // With O_APPEND each write lands at the current end of the file; mode 0600 applies only when
    // the file is created here.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, line);
    // The file is closed whether or not the write succeeded, and both must succeed for true.
    return ::close(fd) == 0 && written;
}

}  // namespace halyard
