#pragma once

#include <functional>
#include <string>
#include <utility>

#include "cwmp/SessionState.h"

namespace halyard {

// Receives every POST body that carries something and is not an Inform, after
// the listener has set the reply flags for it. The real one is the CWMP
// response parser; tests may record instead.
class ResponseHandler {
  public:
    virtual ~ResponseHandler() = default;
    virtual void parseResponse(const std::string& body, SessionState& state) = 0;
    // The same for a body the caller no longer needs, which may be parsed
    // where it lies instead of copied.
    virtual void parseResponse(std::string&& body, SessionState& state) {
        parseResponse(static_cast<const std::string&>(body), state);
    }
    // The same while someone else still reads `body`: it may be overwritten
    // only once `release` has returned.
    virtual void parseResponse(std::string&& body, SessionState& state,
                               const std::function<void()>& release) {
        release();
        parseResponse(std::move(body), state);
    }
};

}  // namespace halyard
