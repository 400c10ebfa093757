/*
 * Runs an AcsSession against a loopback HttpRequestQueue bound to path /acs at a port the system
 * picks, plain or with TLS. start() builds the session state and runs the session on its own
 * thread, which sets finished_ once run() returns. stop() clears the observer link, shuts the
 * queue down and joins that thread, and the destructor calls it. The log readers split the
 * operation log file on CRLF and take the time stamps off.
 */
#include "ListenerHarness.h"

#include <gtest/gtest.h>

#include "ScriptedDevice.h"

namespace halyard::test {

// Binding port 0 lets the system choose, and url() reads the chosen port back through
// queue_.port().
ListenerHarness::ListenerHarness()
    : logs_(folder_.path()), observer_(std::make_shared<RecordingObserver>()), link_(observer_) {
    queue_.setLoopbackOnly(true);
    std::string error;
    EXPECT_TRUE(queue_.bind(0, "/acs", &error)) << error;
}

ListenerHarness::ListenerHarness(TlsCredentials tls)
    : logs_(folder_.path()),
      observer_(std::make_shared<RecordingObserver>()),
      link_(observer_),
      tls_(true) {
    queue_.setLoopbackOnly(true);
    // The credentials reach the queue before bind; tls_ only picks the scheme that url() and
    // start() report.
    queue_.setTls(std::move(tls));
    std::string error;
    EXPECT_TRUE(queue_.bind(0, "/acs", &error)) << error;
}

ListenerHarness::~ListenerHarness() { stop(); }

std::string ListenerHarness::url() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(queue_.port()) +
           "/acs";
}

void ListenerHarness::start(const OperationRequest& request, std::string acsUsername,
                            std::string acsPassword) {
    SessionState state;
    state.takeRequest(request);
    state.listenUrl =
        std::string(tls_ ? "https" : "http") + "://*:" + std::to_string(queue_.port()) + "/acs/";
    state.acsUsername = std::move(acsUsername);
    state.acsPassword = std::move(acsPassword);
    // These settings are copied here, so setAcsDigest and setDeviceAddress only have an effect
    // before start().
    state.acsDigest = acsDigest_;
    state.deviceAddress = deviceAddress_;
    // http_ is declared after the members it is given, so it is destroyed before them.
    http_ = std::make_unique<AcsSession>(std::move(state), link_, logs_, queue_, parser_, results_);
    // finished_ is atomic because waitFinished() and finished() read it from the test thread.
    thread_ = std::thread([this] {
        http_->run();
        finished_ = true;
    });
}

bool ListenerHarness::waitFinished() {
    return WaitFor([this] { return finished_.load(); });
}

void ListenerHarness::stop() {
    link_.clear();
    queue_.shutdown();
    // The joinable check means a second call, such as the one from the destructor, skips the join.
    if (thread_.joinable()) thread_.join();
}

std::vector<std::string> ListenerHarness::operationLogLines() const {
    const std::string text = ReadFileBytes(logs_.operationLogPath());
    std::vector<std::string> lines;
    std::size_t begin = 0;
    // Only pieces ended by CRLF are kept, so "a\r\nb" yields just {"a"}.
    for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
        lines.push_back(text.substr(begin, end - begin));
    }
    return lines;
}

std::vector<std::string> ListenerHarness::operationLogMessages() const {
    std::vector<std::string> messages;
    for (const std::string& line : operationLogLines()) {
        // On a detail line the message follows the first blank after the TAB: "\t20:48:17 sent"
        // gives "\tsent".
        if (!line.empty() && line.front() == '\t') {
            // Tests run in the C locale, whose time ("20:48:17") holds no blank.
            const auto blank = line.find(' ', 1);
            messages.push_back("\t" + line.substr(blank + 1));
        } else {
            const auto dash = line.find(" - ");
            // A main line keeps what follows its first " - ", and a line without one is kept
            // whole.
            messages.push_back(dash == std::string::npos ? line : line.substr(dash + 3));
        }
    }
    return messages;
}

}  // namespace halyard::test
