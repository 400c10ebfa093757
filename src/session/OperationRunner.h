#pragma once

#include <memory>
#include <string>

#include "cwmp/OperationRequest.h"
#include "session/RunResult.h"
#include "session/SessionObserver.h"

namespace halyard {

// Runs one operation for one stored device, from the connection request to
// the end of the listener run, on worker threads of its own. The wait dialog
// and halyard-cli are thin layers over it; GUI tests substitute a fake.
class OperationRunner {
  public:
    virtual ~OperationRunner() = default;

    // Empties both logs, reads the device's settings, binds the ACS port and
    // starts the workers; returns at once. What the operator must see arrives
    // through the observer, ending with runFinished().
    virtual void start(const OperationRequest& request, const std::string& deviceName,
                       std::shared_ptr<SessionObserver> observer) = 0;
    // Stop: from any thread, returns at once; afterwards nothing more is shown.
    virtual void stop() = 0;
    virtual bool finished() const = 0;
    // How the run ended; outcome Running until then.
    virtual RunResult result() const = 0;
    // Joins the workers. Never call it on a thread the observer blocks on
    // before runFinished() arrived.
    virtual void wait() = 0;
};

}  // namespace halyard
