#include "session/SessionLogs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "cwmp/SecretMask.h"
#include "util/XdgPaths.h"

namespace halyard {

namespace {

constexpr const char* kConnectionLogName = "TR-069Status.log";
constexpr const char* kOperationLogName = "TR-069Operation.log";
constexpr const char* kRunLockName = "run.lock";
// Written into the lock by a run that could not write the logs.
constexpr const char* kLogsUnwritten = "logs not written";

// The locale's date and time. The viewer splits main lines at the first
// " - ", so a locale format that produced one is mended.
std::string LocalTimeText(std::time_t when, bool withDate) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[128];
    const std::size_t n = std::strftime(buffer, sizeof buffer, withDate ? "%x %X" : "%X", &local);
    std::string text(buffer, n);
    for (auto pos = text.find(" - "); pos != std::string::npos; pos = text.find(" - ", pos)) {
        text.replace(pos, 3, " ");
    }
    return text;
}

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Runs `write` on a file opened for appending and, when it fails, cuts the
// file back to where it ended: a full disk must not leave a fragment that the
// next line would be glued onto. Only safe with one writer per file, which the
// callers' per-file mutex gives.
template <typename Write>
bool WriteWholeLineOrNothing(int fd, Write&& write) {
    const off_t end = ::lseek(fd, 0, SEEK_END);
    const bool written = write();
    const int error = errno;
    if (!written && end >= 0) (void)!::ftruncate(fd, end);
    errno = error;  // why the line was not written, for the caller to tell
    return written;
}

// Appends `text` without its CR and LF bytes, span by span: a logged POST
// body can be megabytes long. Each byte is searched for with memchr and the
// hit kept until passed: fast when breaks are rare, still linear when not.
void AppendWithoutBreaks(std::string& out, std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    const auto next = [end](const char* from, char byte) {
        const void* hit = std::memchr(from, byte, static_cast<std::size_t>(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* cr = next(at, '\r');
    const char* lf = next(at, '\n');
    while (at < end) {
        if (cr < at) cr = next(at, '\r');
        if (lf < at) lf = next(at, '\n');
        const char* stop = std::min(cr, lf);
        out.append(at, stop);
        at = stop == end ? end : stop + 1;
    }
}

std::string DetailPrefix(std::time_t when) { return "\t" + LocalTimeText(when, false) + " "; }

// Writes one line to a file through a small buffer, so a line as long as a
// whole reply never needs a copy of its own. Takes at most `room` bytes of
// text and counts the rest as left out.
class LineWriter {
  public:
    LineWriter(int fd, std::uint64_t room) : fd_(fd), room_(room) { buffer_.reserve(kFlushAt); }

    void appendText(std::string_view text, bool dropBreaks) {
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(text.size(), room_));
        room_ -= take;
        leftOut_ += text.size() - take;
        text = text.substr(0, take);
        while (!text.empty()) {
            const std::size_t part = std::min(text.size(), kFlushAt - buffer_.size());
            if (dropBreaks) {
                AppendWithoutBreaks(buffer_, text.substr(0, part));
            } else {
                buffer_.append(text.substr(0, part));
            }
            text.remove_prefix(part);
            if (buffer_.size() >= kFlushAt / 2) flush();
        }
    }
    void append(std::string_view text) { buffer_.append(text); }
    std::uint64_t leftOut() const { return leftOut_; }
    std::uint64_t written() const { return written_; }

    bool flush() {
        ok_ = ok_ && WriteAll(fd_, buffer_);
        if (ok_) written_ += buffer_.size();
        buffer_.clear();
        return ok_;
    }

  private:
    static constexpr std::size_t kFlushAt = 64 * 1024;
    int fd_;
    std::uint64_t room_;
    std::uint64_t leftOut_ = 0;
    std::uint64_t written_ = 0;
    std::string buffer_;
    bool ok_ = true;
};

std::string MainPrefix(std::time_t when) { return LocalTimeText(when, true) + " - "; }

// A log is opened without following a link and only as a plain file: what
// sits at its name may have been put there by someone else.
int OpenLogFile(const std::filesystem::path& file, int flags) {
    const int fd = ::open(file.c_str(), flags | O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::string ErrorText(int code) { return std::error_code(code, std::generic_category()).message(); }

// The process id a running run wrote into the lock file, when it can be read.
std::string LockHolder(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    pid.erase(std::find_if(pid.begin(), pid.end(), [](char c) { return c < '0' || c > '9'; }),
              pid.end());
    return pid;
}

}  // namespace

std::string FormatConnectionLine(std::string_view message, std::time_t when) {
    std::string line = LocalTimeText(when, true);
    line += " - ";
    line += message;
    line += "\r\n";
    return line;
}

std::string FormatOperationLine(std::string_view message, std::time_t when) {
    // Line breaks inside a message are dropped, so one message stays one line.
    message.remove_prefix(std::min(message.find_first_not_of("\r\n"), message.size()));
    const bool detail = !message.empty() && message.front() == '\t';
    if (detail) message.remove_prefix(1);
    std::string line = detail ? DetailPrefix(when) : LocalTimeText(when, true) + " - ";
    line.reserve(line.size() + message.size() + 2);
    AppendWithoutBreaks(line, message);
    line += "\r\n";
    return line;
}

SessionLogs::SessionLogs(std::filesystem::path folder, std::uint64_t limitBytes)
    : folder_(std::move(folder)), limitBytes_(limitBytes) {
    connection_.path = folder_ / kConnectionLogName;
    operation_.path = folder_ / kOperationLogName;
}

SessionLogs::~SessionLogs() {
    {
        std::lock_guard run(runMutex_);
        runsHere_ = 0;
        releaseLocked();
        if (deleting_.joinable()) deleting_.join();
    }
    closeLocked(connection_);
    closeLocked(operation_);
}

std::filesystem::path SessionLogs::defaultFolder() { return HalyardStateFolder(); }

std::filesystem::path SessionLogs::connectionLogPath() const { return connection_.path; }
std::filesystem::path SessionLogs::operationLogPath() const { return operation_.path; }
std::filesystem::path SessionLogs::runLockPath() const { return folder_ / kRunLockName; }

SessionLogs::RunStart SessionLogs::beginRun() {
    RunStart start;
    std::lock_guard run(runMutex_);
    if (lockFd_ < 0) {
        {
            std::lock_guard failures(failureMutex_);
            failedLines_ = 0;
            firstFailure_.clear();
        }
        std::error_code folderError;
        CreatePrivateFolders(folder_, folderError);
        const auto lockPath = runLockPath();
        lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        // A lock file left read-only still serves for the lock itself.
        if (lockFd_ < 0 && errno != ELOOP) {
            lockFd_ = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (lockFd_ < 0) {
            // Without the lock no run may write the shared logs.
            start.unwritable =
                (folderError ? folderError : std::error_code(errno, std::generic_category()))
                    .message();
        } else if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            const std::string holder = LockHolder(lockFd_);
            ::close(lockFd_);
            lockFd_ = -1;
            start.refusal = "Another operation is running" +
                            (holder.empty() ? std::string() : " (process " + holder + ")") + ".";
            // The refused run writes nothing: the logs are the other run's.
            for (LogFile* log : {&connection_, &operation_}) {
                std::lock_guard lock(log->mutex);
                closeLocked(*log);
            }
            inRun_ = true;
            return start;
        } else {
            // Also marks when the last run began, for a reader of stale logs.
            const std::string pid = std::to_string(::getpid()) + "\n";
            if (::ftruncate(lockFd_, 0) != 0 || ::pwrite(lockFd_, pid.data(), pid.size(), 0) < 0) {
                ::futimens(lockFd_, nullptr);
            }
        }
    }
    inRun_ = true;
    ++runsHere_;
    std::vector<std::filesystem::path> aside;
    for (LogFile* log : {&connection_, &operation_}) {
        std::lock_guard lock(log->mutex);
        closeLocked(*log);
        if (lockFd_ < 0) continue;
        std::string error = startLocked(*log, aside);
        if (start.unwritable.empty()) start.unwritable = std::move(error);
    }
    deleteLater(std::move(aside));
    if (!start.unwritable.empty()) {
        // Kept beside the holder's process id, for a later reader of the logs.
        if (lockFd_ >= 0) {
            const std::string mark = std::to_string(::getpid()) + "\n" + kLogsUnwritten + "\n";
            // Without it a reader takes the old logs for this run's; nothing
            // more can be done about that here.
            [[maybe_unused]] const ssize_t written = ::pwrite(lockFd_, mark.data(), mark.size(), 0);
        }
        start.unwritable = "Warning: The session logs cannot be written in " + folder_.string() +
                           " (" + start.unwritable + "); this session is not logged.";
    }
    return start;
}

// Empties the log and opens it for the run: a fresh file, made here so that
// nothing put at its name beforehand is written through; in a folder we may
// not change, the old file itself, emptied.
std::string SessionLogs::startLocked(LogFile& log, std::vector<std::filesystem::path>& aside) {
    log.written = 0;
    log.full = false;
    log.linesLeftOut = 0;
    // A file (or link, which stays a link) is moved aside and deleted later;
    // anything else is left to the deletion here, which a folder refuses.
    std::filesystem::path old = log.path;
    old += ".old";
    struct stat status {};
    bool removed = false;
    if (::lstat(log.path.c_str(), &status) != 0 && errno == ENOENT) {
        removed = true;
    } else if (!S_ISDIR(status.st_mode) && ::rename(log.path.c_str(), old.c_str()) == 0) {
        removed = true;
        aside.push_back(std::move(old));
    } else {
        removed = ::unlink(log.path.c_str()) == 0 || errno == ENOENT;
    }
    log.fd = OpenLogFile(log.path, removed ? O_CREAT | O_EXCL : O_TRUNC);
    return log.fd < 0 ? ErrorText(errno) : std::string();
}

void SessionLogs::deleteLater(std::vector<std::filesystem::path> files) {
    if (deleting_.joinable()) deleting_.join();
    if (files.empty()) return;
    const auto remove = [](const std::vector<std::filesystem::path>& paths) {
        for (const auto& path : paths) ::unlink(path.c_str());
    };
    try {
        deleting_ = std::thread(remove, files);
    } catch (const std::system_error&) {
        remove(files);
    }
}

// A run stopped in the window may still be finishing when the next one has
// begun with the same logs: its end must not close the next one's logs.
void SessionLogs::endRun() {
    std::lock_guard run(runMutex_);
    if (runsHere_ == 0 || --runsHere_ > 0) return;
    releaseLocked();
}

void SessionLogs::releaseLocked() {
    for (LogFile* log : {&connection_, &operation_}) {
        std::lock_guard lock(log->mutex);
        closeLocked(*log);
    }
    inRun_ = false;
    if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
    lockFd_ = -1;
}

bool SessionLogs::logsPredateLastRun() const {
    std::ifstream lock(runLockPath());
    std::string line;
    while (std::getline(lock, line)) {
        if (line == kLogsUnwritten) return true;
    }
    return false;
}

bool SessionLogs::writeConnectionLog(std::string_view message) {
    return writeLine(connection_, MainPrefix(std::time(nullptr)),
                     [message](auto&& piece) { piece(message); });
}

bool SessionLogs::writeOperationLog(std::string_view message) {
    // Line breaks inside a message are dropped, so one message stays one line.
    message.remove_prefix(std::min(message.find_first_not_of("\r\n"), message.size()));
    const bool detail = !message.empty() && message.front() == '\t';
    if (detail) message.remove_prefix(1);
    const std::time_t now = std::time(nullptr);
    return writeLine(operation_, detail ? DetailPrefix(now) : MainPrefix(now),
                     [message](auto&& piece) { piece(message); });
}

bool SessionLogs::writeOperationXml(std::string_view xml, const SecretPlaces* secrets) {
    return writeLine(operation_, DetailPrefix(std::time(nullptr)), [xml, secrets](auto&& piece) {
        const auto masked = [&piece](std::string_view text) { piece(text); };
        if (secrets) {
            secrets->forEachMaskedPiece(xml, masked);
        } else {
            ForEachMaskedPiece(xml, masked);
        }
    });
}

// One line: the prefix, the text `produce` hands over piece by piece (in the
// operation log without CR and LF), CR LF. Past the limit the text is cut and the line says how
// much it left out.
template <typename Produce>
bool SessionLogs::writeLine(LogFile& log, std::string_view prefix, Produce&& produce) {
    // The connection log's lines are ours and kept as they are.
    const bool dropBreaks = &log == &operation_;
    std::lock_guard lock(log.mutex);
    if (log.fd < 0 && (inRun_ || !openLocked(log))) return false;
    // Past the limit nothing more is written: the lines are counted, and one
    // line at the run's end says how many were left out.
    if (log.full) {
        ++log.linesLeftOut;
        return true;
    }
    const std::uint64_t used = log.written + prefix.size() + 2;
    const std::uint64_t room =
        std::max<std::uint64_t>(limitBytes_ > used ? limitBytes_ - used : 0, kHeadPastLimit);
    std::uint64_t lineBytes = 0;
    const bool written = WriteWholeLineOrNothing(log.fd, [&] {
        LineWriter out(log.fd, room);
        out.append(prefix);
        produce([&out, dropBreaks](std::string_view piece) { out.appendText(piece, dropBreaks); });
        if (out.leftOut() > 0) {
            out.append(" [... " + std::to_string(out.leftOut()) +
                       " bytes left out: the log reached its limit]");
        }
        out.append("\r\n");
        const bool ok = out.flush();
        lineBytes = out.written();
        if (ok && out.leftOut() > 0) log.full = true;
        return ok;
    });
    if (written) {
        log.written += lineBytes;
    } else {
        noteFailedLine(errno);
    }
    return written;
}

void SessionLogs::noteFailedLine(int error) {
    std::lock_guard lock(failureMutex_);
    if (failedLines_++ == 0) firstFailure_ = ErrorText(error);
}

SessionLogs::WriteFailures SessionLogs::writeFailures() const {
    std::lock_guard lock(failureMutex_);
    return {failedLines_, firstFailure_};
}

// The one line a full log still gets, at the run's end.
void SessionLogs::closeFullLocked(LogFile& log) {
    if (log.fd < 0 || log.linesLeftOut == 0) return;
    const std::uint64_t left = log.linesLeftOut;
    log.linesLeftOut = 0;
    const std::string line = MainPrefix(std::time(nullptr)) + "[... " + std::to_string(left) +
                             (left == 1 ? " line" : " lines") +
                             " left out: the log reached its limit]\r\n";
    if (!WriteWholeLineOrNothing(log.fd, [&] { return WriteAll(log.fd, line); })) {
        noteFailedLine(errno);
    }
}

// Outside a run (tools, tests) a log is opened on its first line and kept.
bool SessionLogs::openLocked(LogFile& log) {
    std::error_code ignored;
    CreatePrivateFolders(folder_, ignored);
    log.fd = OpenLogFile(log.path, O_CREAT);
    if (log.fd < 0) return false;
    struct stat st {};
    log.written = ::fstat(log.fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return true;
}

void SessionLogs::closeLocked(LogFile& log) {
    closeFullLocked(log);
    if (log.fd >= 0) ::close(log.fd);
    log.fd = -1;
}

void SessionLogs::deleteConnectionLog() {
    std::lock_guard lock(connection_.mutex);
    closeLocked(connection_);
    std::error_code ignored;
    std::filesystem::remove(connection_.path, ignored);
}

void SessionLogs::deleteOperationLog() {
    std::lock_guard lock(operation_.mutex);
    closeLocked(operation_);
    std::error_code ignored;
    std::filesystem::remove(operation_.path, ignored);
}

}  // namespace halyard
