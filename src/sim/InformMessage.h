#pragma once

#include <string>
#include <vector>

#include "sim/DataModel.h"
#include "sim/SessionTypes.h"

namespace halyard {

// The Inform that opens a session: DeviceId, the events, the current time and
// the parameters every Inform carries (those the model has).
std::string BuildInform(const DataModel& model, const std::vector<InformEvent>& events,
                        const std::string& cwmpPrefix, const std::string& id);

// The CPE's TransferComplete request for one finished transfer.
std::string BuildTransferComplete(const TransferResult& result, const std::string& cwmpPrefix,
                                  const std::string& id);

}  // namespace halyard
