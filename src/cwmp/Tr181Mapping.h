#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cwmp/DataModelRoot.h"

namespace halyard {

struct SessionState;

// A partial path to read and the name pieces to keep of it.
struct DataModelRead {
    std::string path;
    std::string filter;
};

// The TR-181 read that stands for a built-in TR-098 one (a statistics view, a
// default category, the ping results), by the TR-098 path; nullopt for any
// other path.
std::optional<DataModelRead> Tr181ReadFor(std::string_view tr098Path);

// The ping's SetParameterValues element with its TR-098 parameter names
// turned into their TR-181 ones; the values stay as they are.
std::string Tr181PingElement(std::string_view tr098Element);

// The traceroute's SetParameterValues element moved from the TR-098 object to
// TR-181's "Device.IP.Diagnostics.TraceRoute.". The settings keep their names
// (Host, NumberOfTries, Timeout, DataBlockSize, MaxHopCount) and values.
std::string Tr181TraceRouteElement(std::string_view tr098Element);

// The root the run goes by: the DataModel setting when it forces one, else
// what the device's Inform showed, else what an earlier run saw.
DataModelRoot EffectiveRoot(const SessionState& state);

// Turns a built-in request (read, ping or traceroute) into its TR-181 form when the run
// goes by a TR-181 root. The operator's own paths and names stay as stored.
// Doing it twice changes nothing more.
void FollowDeviceDataModel(SessionState& state);

}  // namespace halyard
