#pragma once

#include <string>

namespace halyard {

// One row of the results list: full parameter name, value, writable mark,
// and the attributes a GetParameterAttributes reported for it.
struct ResultRow {
    std::string name;
    std::string value;
    bool writable = false;  // the writable mark
    // "off", "passive", "active", or the number of a level beyond those;
    // empty when no attributes were read for the row.
    std::string notification = {};
    std::string accessList = {};  // entries joined with ", " (e.g. "Subscriber")

    bool operator==(const ResultRow&) const = default;
};

}  // namespace halyard
