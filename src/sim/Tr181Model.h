#pragma once

#include <cstddef>

#include "sim/DataModel.h"

namespace halyard {

// A realistic TR-181 (Device:2) VDSL home gateway with the root "Device.":
// every branch the TR-181 forms of the statistics views, the ping and the
// default categories read exists with plausible values. Names follow the
// Broadband Forum's Device:2 definitions.
DataModel BuildTr181Model();

// Adds `count` synthetic host parameters (five per host, from Host.4 on) and
// keeps HostNumberOfEntries in step; for scale tests.
void AddGeneratedTr181Hosts(DataModel& model, std::size_t count);

}  // namespace halyard
