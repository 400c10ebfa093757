#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "sim/DataModel.h"

namespace halyard {

// Whether `name` is `parameter` of an object whose name ends with one of
// `objects` ("IPPingDiagnostics." on TR-098, "Diagnostics.IPPing." on TR-181):
// one check serves both data models.
bool IsParameterOfObject(std::string_view name, std::string_view parameter,
                         std::initializer_list<std::string_view> objects);

// The whole-number setting `base` + `name` of a diagnostic as the ACS set it;
// `fallback` when it is missing or not a number.
unsigned ReadUnsigned(const DataModel& model, const std::string& base, const char* name,
                      unsigned fallback);

}  // namespace halyard
