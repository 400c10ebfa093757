#include "session/SessionLogs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cwmp/SecretMask.h"
#include "util/XdgPaths.h"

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
    if (!written && end >= 0) (void)!::ftruncate(fd, end);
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
// whole reply never needs a copy of its own.
class LineWriter {
  public:
    explicit LineWriter(int fd) : fd_(fd) { buffer_.reserve(kFlushAt); }

    void appendWithoutBreaks(std::string_view text) {
        while (!text.empty()) {
            const std::size_t take = std::min(text.size(), kFlushAt - buffer_.size());
            AppendWithoutBreaks(buffer_, text.substr(0, take));
            text.remove_prefix(take);
            if (buffer_.size() >= kFlushAt / 2) flush();
        }
    }
    void append(std::string_view text) { buffer_.append(text); }

    bool flush() {
        ok_ = ok_ && WriteAll(fd_, buffer_);
        buffer_.clear();
        return ok_;
    }

  private:
    static constexpr std::size_t kFlushAt = 64 * 1024;
    int fd_;
    std::string buffer_;
    bool ok_ = true;
};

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

SessionLogs::SessionLogs(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path SessionLogs::defaultFolder() { return HalyardStateFolder(); }

std::filesystem::path SessionLogs::connectionLogPath() const {
    return folder_ / kConnectionLogName;
}
std::filesystem::path SessionLogs::operationLogPath() const { return folder_ / kOperationLogName; }

bool SessionLogs::writeConnectionLog(std::string_view message) {
    std::lock_guard lock(connectionMutex_);
    return appendLine(connectionLogPath(), FormatConnectionLine(message, std::time(nullptr)));
}

bool SessionLogs::writeOperationLog(std::string_view message) {
    std::lock_guard lock(operationMutex_);
    return appendLine(operationLogPath(), FormatOperationLine(message, std::time(nullptr)));
}

bool SessionLogs::writeOperationXml(std::string_view xml) {
    std::lock_guard lock(operationMutex_);
    const int fd = openForAppend(operationLogPath());
    if (fd < 0) return false;
    const bool written = WriteWholeLineOrNothing(fd, [fd, xml] {
        LineWriter out(fd);
        out.append(DetailPrefix(std::time(nullptr)));
        ForEachMaskedPiece(xml, [&out](std::string_view piece) { out.appendWithoutBreaks(piece); });
        out.append("\r\n");
        return out.flush();
    });
    return ::close(fd) == 0 && written;
}

void SessionLogs::deleteConnectionLog() {
    std::lock_guard lock(connectionMutex_);
    std::error_code ignored;
    std::filesystem::remove(connectionLogPath(), ignored);
}

void SessionLogs::deleteOperationLog() {
    std::lock_guard lock(operationMutex_);
    std::error_code ignored;
    std::filesystem::remove(operationLogPath(), ignored);
}

void SessionLogs::ensureFolder() {
    std::error_code ec;
    if (std::filesystem::is_directory(folder_, ec)) return;
    std::filesystem::create_directories(folder_, ec);
    if (!ec) ::chmod(folder_.c_str(), 0700);
}

int SessionLogs::openForAppend(const std::filesystem::path& file) {
    ensureFolder();
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

bool SessionLogs::appendLine(const std::filesystem::path& file, const std::string& line) {
    const int fd = openForAppend(file);
    if (fd < 0) return false;
    const bool written = WriteWholeLineOrNothing(fd, [fd, &line] { return WriteAll(fd, line); });
    return ::close(fd) == 0 && written;
}

}  // namespace halyard
