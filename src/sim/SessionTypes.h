#pragma once

#include <string>
#include <vector>

namespace halyard {

// One EventStruct of an Inform.
struct InformEvent {
    std::string code;  // "1 BOOT", "M Download", ...
    std::string commandKey;
    bool operator==(const InformEvent&) const = default;
};

// A Download or Upload the ACS asked for, done after the session.
struct TransferJob {
    bool upload = false;
    std::string commandKey;
    std::string fileType;
    std::string url;
    std::string username;
    std::string password;
    std::string targetFileName;
    unsigned delaySeconds = 0;
};

// What a TransferComplete reports.
struct TransferResult {
    bool upload = false;
    std::string commandKey;
    int faultCode = 0;
    std::string faultString;
    std::string startTime;
    std::string completeTime;
};

// What the ACS's requests left for the device to do once the session ends.
struct AfterSession {
    bool reboot = false;
    std::string rebootCommandKey;
    bool factoryReset = false;
    bool diagnostics = false;
    bool traceRoute = false;
    std::vector<TransferJob> transfers;
    // A ScheduleInform: the session it asks for, that many seconds on.
    bool scheduleInform = false;
    unsigned scheduleDelaySeconds = 0;
    std::string scheduleCommandKey;
};

}  // namespace halyard
