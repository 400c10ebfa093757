#pragma once

#include <cstddef>

#include "sim/DataModel.h"

namespace halyard {

// A realistic TR-098 home gateway: every branch the operator's default
// categories and the statistics views read exists with plausible values.
DataModel BuildDefaultModel();

// Adds `count` synthetic host parameters (five per host, from Host.4 on) and
// keeps HostNumberOfEntries in step; for scale tests.
void AddGeneratedHosts(DataModel& model, std::size_t count);

}  // namespace halyard
