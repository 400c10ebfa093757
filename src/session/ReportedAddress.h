#pragma once

#include <string>
#include <string_view>

#include "store/DeviceProfile.h"

namespace halyard {

// What the operator is told when the device reports a connection request
// address whose host, port or path differ from the stored ones; empty when
// they agree, when nothing was reported, or when no address or port is stored.
std::string ReportedAddressNote(const std::string& reportedUrl, const DeviceProfile& profile);

// What a connection request answered with 404 adds when the path the device
// last reported differs from the stored one (a device that takes requests only
// at its own path, such as "/e10adc39"): the reported path and how to take it.
// Empty when the device reported nothing usable or the paths agree.
std::string NotFoundPathHint(const DeviceProfile& profile);

}  // namespace halyard
