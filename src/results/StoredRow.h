#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "results/ResultRow.h"

namespace halyard {

// A row as the table keeps it: name and value are views of texts the table
// stores in blocks (TextArena), so a row costs no allocation of its own and
// moves as a few words when the table sorts.
struct StoredRow {
    const char* name = nullptr;
    const char* value = nullptr;
    std::uint32_t nameSize = 0;
    std::uint32_t valueSize = 0;
    bool writable = false;

    std::string_view nameText() const { return {name, nameSize}; }
    std::string_view valueText() const { return {value, valueSize}; }
    ResultRow toRow() const {
        return ResultRow{std::string(nameText()), std::string(valueText()), writable};
    }
};

}  // namespace halyard
