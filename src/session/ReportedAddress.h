#pragma once

#include <string>
#include <string_view>

#include "store/DeviceProfile.h"

namespace halyard {

// What the operator is told when the device reports a connection request
// address whose host or port differ from the stored ones; empty when they
// agree, when nothing was reported, or when no address or port is stored.
std::string ReportedAddressNote(const std::string& reportedUrl, const DeviceProfile& profile);

}  // namespace halyard
