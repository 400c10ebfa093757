#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cwmp/SessionState.h"
#include "session/DeviceAdmission.h"

namespace halyard {

enum class RunOutcome {
    Running,
    Completed,         // the listener run ended by the session rules
    Stopped,           // Stop
    ConnectionFailed,  // the connection request failed
    ListenFailed,      // the ACS port could not be bound, or the request cannot be sent
};

// What the end of a run means for whoever asked for it.
enum class RunKind {
    Success,     // completed; a message, if any, tells of the success
    Fault,       // the device's fault, or the run's own transfer failed
    Error,       // the ACS port, the request or the connection request failed
    Stopped,     // Stop
    TimedOut,    // stopped for want of an answer
    Incomplete,  // ended, nothing said, with what was asked still undone; or still running
};

// Why a run reached no device, as the connection request tells it.
enum class ConnectionProblem {
    None,
    Refused,    // nothing took the connection: refused, or no route to the host
    NoReply,    // no HTTP answer came (the connection timed out or closed)
    NoSession,  // the request was accepted, but the device opened no session
};

// How a run ended, read once it has.
struct RunResult {
    RunOutcome outcome = RunOutcome::Running;
    RunKind kind = RunKind::Incomplete;
    // The listener's result message ("Success: ...", "Fault: ...") or the
    // "Error: ..." text shown. A stopped run keeps none, since nothing more
    // was shown; but one stopped for want of an answer while the device kept
    // presenting wrong credentials keeps that fault, and one whose device
    // broke off its last message says so.
    std::string message;
    // A completed run's own transfer reported as failed: its FaultStruct,
    // with a code other than 0. Only the rows show it to the operator. A run
    // whose message tells of a success keeps that kind even so.
    std::optional<FaultStruct> transferFault;
    // The root object of the device's data model as its Inform showed it
    // ("InternetGatewayDevice." or "Device."); empty when no Inform showed one.
    std::string dataModelRoot;
    // A run stopped for want of an answer: the seconds it was given.
    unsigned timeLimitSeconds = 0;
    // The instance an AddObject created, as the device numbered it.
    std::optional<std::uint32_t> instanceNumber;
    // The identity of the device the run acted on ("OUI-ProductClass-Serial");
    // empty when none was served or its Inform named no serial number.
    std::string deviceIdentity;
    // Other devices that informed during the run and were left alone.
    std::vector<LeftAloneDevice> leftAlone;
    // A connection request that reached no device, and the address it went
    // to ("192.0.2.1:7547").
    ConnectionProblem connectionProblem = ConnectionProblem::None;
    std::string connectionAddress;
};

// "BETA-ID from 192.0.2.9, GAMMA-ID from 192.0.2.10"
std::string LeftAloneText(const std::vector<LeftAloneDevice>& devices);

}  // namespace halyard
