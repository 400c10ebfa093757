#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cwmp/OperationRequest.h"

namespace halyard::cli {

// What `set` takes after DEVICE: the old form NAME VALUE, or any number of
// NAME=VALUE[:TYPE]. TYPE is an xsd type name, with or without "xsd:"
// (string, int, unsignedInt, long, unsignedLong, boolean, dateTime, base64,
// hexBinary); a ":" followed by anything else belongs to the value
// ("http://host:8080/"), so a value that itself ends in ":int" is written with
// its type after it ("X=a:int:string"). Without TYPE, `defaultType` is sent.
// Fills `settings` and returns "" when the words are one of the forms; else
// what is wrong with them.
std::string ParseSetArguments(const std::vector<std::string>& words, const std::string& defaultType,
                              std::vector<ParameterSetting>& settings);

}  // namespace halyard::cli
