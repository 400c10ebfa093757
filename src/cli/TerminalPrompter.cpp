#include "cli/TerminalPrompter.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace halyard::cli {

namespace {

// How often a waiting read looks at the cancel flag.
constexpr int kCancelPollMs = 100;
// A typed line longer than this is not a user name or a password.
constexpr std::size_t kMaxLine = 4096;

class Tty {
  public:
    Tty() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~Tty() {
        if (fd_ >= 0) ::close(fd_);
    }
    Tty(const Tty&) = delete;
    Tty& operator=(const Tty&) = delete;

    int fd() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void write(std::string_view text) const {
        while (!text.empty()) {
            const ssize_t n = ::write(fd_, text.data(), text.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            text.remove_prefix(static_cast<std::size_t>(n));
        }
    }

  private:
    int fd_;
};

// Echo off for the life of the object; the newline the operator types is
// still shown (ECHONL), so the next output starts on a line of its own.
class EchoOff {
  public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

// Reads up to the line end, looking at `cancel` while nothing is typed.
std::optional<std::string> ReadTypedLine(int fd, const std::atomic<bool>& cancel) {
    std::string line;
    for (;;) {
        if (cancel) return std::nullopt;
        pollfd wanted{fd, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, kCancelPollMs);
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready <= 0) continue;
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        if (c == '\n') break;
        if (line.size() < kMaxLine) line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

bool TerminalPrompter::available() { return Tty().ok(); }

void TerminalPrompter::show(const std::string& text) {
    Tty tty;
    if (tty.ok()) tty.write(text);
}

std::optional<std::string> TerminalPrompter::readLine(const std::string& prompt, bool echo,
                                                      const std::atomic<bool>& cancel) {
    Tty tty;
    if (!tty.ok()) return std::nullopt;
    tty.write(prompt);
    std::optional<std::string> line;
    if (echo) {
        line = ReadTypedLine(tty.fd(), cancel);
    } else {
        EchoOff quiet(tty.fd());
        line = ReadTypedLine(tty.fd(), cancel);
    }
    // A cancelled prompt leaves the cursor after it; end that line.
    if (!line) tty.write("\n");
    return line;
}

}  // namespace halyard::cli
