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
    // Attributes, in what would be padding: the notification level + 1 (0:
    // none read), and the number of the row's access list text in the table.
    std::uint8_t notification = 0;
    std::uint32_t accessList = 0;

    std::string_view nameText() const { return {name, nameSize}; }
    std::string_view valueText() const { return {value, valueSize}; }
};

// Sorting moves rows by value: the attributes must not make them larger.
static_assert(sizeof(void*) != 8 || sizeof(StoredRow) == 32);

}  // namespace halyard
