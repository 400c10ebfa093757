#pragma once

#include <functional>
#include <string>

#include "cwmp/SessionState.h"

namespace halyard {

class SessionLogs;

// Chooses the message, keeps the CommandKey of a Download or Upload and what
// an RPC was sent (and which names a values request carried), hands the
// envelope to `send` (status 200), then logs it and, on an Inform after the
// ping's reply, turns the request into a read of the ping results.
void ComposeAndSend(SessionState& state, SessionLogs& logs,
                    const std::function<void(const std::string& envelope)>& send);

}  // namespace halyard
