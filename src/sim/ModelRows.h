#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "sim/DataModel.h"

namespace halyard {

// One parameter of a built-in model, written as a table in the model's file.
struct ModelRow {
    const char* name;  // below the model's root
    const char* value;
    const char* type;  // without "xsd:"
    bool writable;
};

// Adds every row below `root` ("InternetGatewayDevice." or "Device.").
void AddModelRows(DataModel& model, const std::string& root, std::span<const ModelRow> rows);

// The parameters a new instance of a multi-instance table starts with.
std::vector<ModelEntry> TableDefaults(std::span<const ModelRow> rows);

// Adds `count` synthetic host parameters below `hostTable` ("...Hosts.Host."),
// five per host in the order of `fields`, from instance 4 on, and keeps the
// table's NumberOfEntries parameter `countName` in step; for scale tests. The
// fields are the model's names for address, hardware address, host name,
// active flag and address source.
void AddGeneratedHostRows(DataModel& model, const std::string& hostTable,
                          const std::string& countName, const std::array<const char*, 5>& fields,
                          std::size_t count);

}  // namespace halyard
