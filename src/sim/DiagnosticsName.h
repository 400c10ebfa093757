#pragma once

#include <initializer_list>
#include <string_view>

namespace halyard {

// Whether `name` is `parameter` of an object whose name ends with one of
// `objects` ("IPPingDiagnostics." on TR-098, "Diagnostics.IPPing." on TR-181):
// one check serves both data models.
bool IsParameterOfObject(std::string_view name, std::string_view parameter,
                         std::initializer_list<std::string_view> objects);

}  // namespace halyard
