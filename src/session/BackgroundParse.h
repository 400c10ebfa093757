#pragma once

#include <exception>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "cwmp/SessionState.h"
#include "session/SecretScanAhead.h"

namespace halyard {

class ResponseHandler;
class SessionLogs;

// A large names reply read on a thread of its own, so that the device builds
// its next reply meanwhile: the values request that follows a names reply
// does not depend on its rows. Its log line waits until that request has
// gone out, and is written before the session's next line. Whoever looks at
// the rows next waits for the reading first.
class BackgroundParse {
  public:
    BackgroundParse() = default;
    BackgroundParse(const BackgroundParse&) = delete;
    BackgroundParse& operator=(const BackgroundParse&) = delete;
    ~BackgroundParse();

    // Lets `parser` read `body` against a copy of `state`; its line is left
    // for writeLine(), masked at the places `secrets` finds (which may still
    // be looking: the body is not changed until the line is written).
    // Logged and read here when no thread can be started.
    void start(SessionLogs& logs, ResponseHandler& parser, std::string&& body, SessionState& state,
               std::unique_ptr<SecretScanAhead> secrets = nullptr);
    // Writes the reply's line to the operation log, once: due before any
    // other line of the session.
    void writeLine();
    // Writes the line if due and waits for a reply being read; a result it
    // set is passed on to `state`, and what it threw is thrown here. Whether
    // there was one.
    bool finish(SessionState& state);
    bool reading() const { return reading_.joinable(); }

  private:
    void writeLineNow();

    std::thread reading_;
    std::string body_;
    SessionState state_;
    std::string resultBefore_;
    std::exception_ptr error_;
    SessionLogs* logs_ = nullptr;
    std::unique_ptr<SecretScanAhead> secrets_;
    std::promise<void> lineWritten_;
    bool linePending_ = false;
};

}  // namespace halyard
