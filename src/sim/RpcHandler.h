#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/DataModel.h"
#include "sim/SessionTypes.h"
#include "sim/SimOptions.h"

namespace halyard {

// What answering one ACS request may touch.
struct RpcContext {
    DataModel& model;
    const SimOptions& options;
    AfterSession& after;
    // Runs a transfer at once (the Status 0 quirk).
    std::function<TransferResult(const TransferJob&)> transferNow;
};

// Answers one ACS request envelope with the reply envelope, echoing its
// cwmp:ID. A message that is not XML, or not a SOAP envelope with a body,
// gets nothing back and `why` says what was wrong: the session then ends.
std::optional<std::string> AnswerAcsRequest(std::string_view body, RpcContext& context,
                                            std::string* why);

}  // namespace halyard

namespace halyard {

// The local name of the first element in the SOAP body ("InformResponse"),
// or empty when the text is not such an envelope.
std::string AcsMessageMethod(std::string_view body);

// The RPCs the simulated device answers, as GetRPCMethods lists them.
const std::vector<std::string>& SupportedRpcMethods();

// The ACS's answer to the device's own GetRPCMethods: the methods it lists,
// or the fault it gave.
struct AcsMethodsReply {
    std::vector<std::string> methods;
    bool fault = false;
    std::string faultCode;
    std::string faultString;
};
// Nothing when the body is neither a GetRPCMethodsResponse nor a SOAP Fault.
std::optional<AcsMethodsReply> ReadAcsMethodsReply(std::string_view body);

}  // namespace halyard
