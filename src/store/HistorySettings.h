#pragma once

#include "store/ReadHistory.h"
#include "store/SettingsRegistry.h"

namespace halyard {

// The history's limits as the operator set them (values HistoryMaxMiB and
// HistoryMaxDays under Software\Halyard); the defaults where none is set or
// a value is not a number.
HistoryLimits ReadHistoryLimits(const SettingsRegistry& registry);
void WriteHistoryLimits(SettingsRegistry& registry, const HistoryLimits& limits);

}  // namespace halyard
