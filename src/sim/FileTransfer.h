#pragma once

#include <atomic>
#include <string>

#include "sim/DataModel.h"
#include "sim/SessionTypes.h"

namespace halyard {

// Whether the URL's scheme is one the device transfers files with.
bool IsSupportedTransferUrl(const std::string& url);

// Performs one Download (HTTP GET into memory, kept in `downloaded`) or
// Upload (HTTP PUT of a file made from the model) and reports it as a
// TransferComplete would. Only http and https are ever used.
TransferResult RunTransfer(const TransferJob& job, const DataModel& model,
                           const std::atomic<bool>& stopping, std::string* downloaded);

// The file an Upload sends: the configuration as CSV, or a short log.
std::string UploadContent(const std::string& fileType, const DataModel& model);

}  // namespace halyard
