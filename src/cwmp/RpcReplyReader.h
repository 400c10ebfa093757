#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cwmp/SessionState.h"
#include "results/ResultsTable.h"

namespace pugi {
class xml_document;
}

namespace halyard {

// The replies of the ACS's object, attribute and method RPCs, which the
// names and values reader does not cover.

// At most this many methods become rows: a device supports a few dozen, and
// a reply listing more is not worth the operator's memory.
inline constexpr std::size_t kMostRpcMethodRows = 1024;
// At most this many refused parameters are named in a fault's message.
inline constexpr std::size_t kMostRefusedNamed = 10;

// A GetParameterAttributesResponse: for each ParameterAttributeStruct whose
// Name the read keeps (not the branch asked for, passing the result filter),
// the row of that name, added when missing, gets its notification level and
// access list. A Notification that is no level leaves the row as it was.
void ReadAttributesReply(const pugi::xml_document& document, const SessionState& state,
                         ResultsTable::Editor& rows);

// A GetRPCMethodsResponse: one row per method named, in the order given, a
// name given twice keeping its first row. Returns how many were left out
// past kMostRpcMethodRows.
std::size_t ReadRpcMethodsReply(const pugi::xml_document& document, ResultsTable::Editor& rows);

// The SetParameterValuesFault entries of a fault, as the message names them:
// ". Refused: A.B: Non-writable parameter (9008); ..." or "" when none.
std::string RefusedParametersText(const pugi::xml_document& document);

// An xsd:unsignedInt InstanceNumber of an AddObjectResponse, from 1 on
// (TR-069 numbers instances from 1); nullopt for anything else.
std::optional<std::uint32_t> ReadInstanceNumber(std::string_view text);

// A Notification text as a level from 0 to kHighestNotificationLevel.
std::optional<int> ReadNotificationLevel(std::string_view text);

}  // namespace halyard
