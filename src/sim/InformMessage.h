#pragma once

#include <string>
#include <vector>

#include "sim/DataModel.h"
#include "sim/SessionTypes.h"
#include "sim/SoapEnvelope.h"

namespace halyard {

// The Inform that opens a session: DeviceId, the events, the current time,
// how many times this session has been retried and the parameters every
// Inform carries (those the model has).
std::string BuildInform(const DataModel& model, const std::vector<InformEvent>& events,
                        unsigned retryCount, const CwmpNames& names, const std::string& id);

// The CPE's TransferComplete request for one finished transfer.
std::string BuildTransferComplete(const TransferResult& result, const CwmpNames& names,
                                  const std::string& id);

// The CPE's GetRPCMethods request to the ACS (the ask-rpc-methods quirk).
std::string BuildGetRpcMethods(const CwmpNames& names, const std::string& id);

}  // namespace halyard
