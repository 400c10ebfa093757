#pragma once

#include <exception>
#include <string>
#include <thread>

#include "cwmp/SessionState.h"

namespace halyard {

class ResponseHandler;
class SessionLogs;

// A large names reply read on a thread of its own, so that the device builds
// its next reply meanwhile: the values request that follows a names reply
// does not depend on its rows. Its log line is written first, as the
// session's next lines must follow it. Whoever looks at the rows next waits
// for the reading first.
class BackgroundParse {
  public:
    BackgroundParse() = default;
    BackgroundParse(const BackgroundParse&) = delete;
    BackgroundParse& operator=(const BackgroundParse&) = delete;
    ~BackgroundParse();

    // Writes `body` to the operation log while `parser` reads it against a
    // copy of `state`; returns once the line is written. Read here, after
    // the line, when no thread can be started.
    void start(SessionLogs& logs, ResponseHandler& parser, std::string&& body, SessionState& state);
    // Waits for a reply being read; a result it set is passed on to `state`,
    // and what it threw is thrown here. Whether there was one.
    bool finish(SessionState& state);
    bool reading() const { return reading_.joinable(); }

  private:
    std::thread reading_;
    std::string body_;
    SessionState state_;
    std::string resultBefore_;
    std::exception_ptr error_;
};

}  // namespace halyard
