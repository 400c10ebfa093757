#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/DataModel.h"

namespace halyard {

// Reads a data model from CSV text with the header
// "Parameter,Object,Writable,Value,Value type" (RFC 4180 quoting).
// On a malformed input returns nothing and sets `error` to a message that
// names the line where the problem starts.
std::optional<DataModel> ParseModelCsv(std::string_view text, std::string* error);

// Reads the file at `path` and parses it; errors name the file too.
std::optional<DataModel> LoadModelCsv(const std::string& path, std::string* error);

}  // namespace halyard
