#pragma once

#include <string>

namespace halyard {

// One row of the results list: full parameter name, value, writable mark.
struct ResultRow {
    std::string name;
    std::string value;
    bool writable = false;  // the writable mark

    bool operator==(const ResultRow&) const = default;
};

}  // namespace halyard
