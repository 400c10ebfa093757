#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
}

namespace halyard {

// The root object of a device's data model: "InternetGatewayDevice." (TR-098)
// or "Device." (TR-181). The built-in reads are written for TR-098 and follow
// the device to TR-181.
enum class DataModelRoot { Unknown, Tr098, Tr181 };

// "InternetGatewayDevice." or "Device."; "" for Unknown.
const char* RootObjectName(DataModelRoot root);
// The reverse of RootObjectName; Unknown for anything else.
DataModelRoot RootFromObjectName(std::string_view name);

// The root an Inform shows: the first parameter name of its ParameterList
// that begins with a known root, else a DeviceSummary value that begins with
// one ("Device:2.x[...]"). Unknown when it shows neither or is not XML.
// Element prefixes are not looked at: devices bind what they like.
DataModelRoot DataModelRootOfInform(std::string_view informBody);
// The same, of an Inform already loaded (with pugi::parse_embed_pcdata).
DataModelRoot DataModelRootOfInform(const pugi::xml_document& document);

// The device setting DataModel: "auto" (or empty), "tr098" or "tr181",
// letter case ignored. Unknown stands for auto; nullopt for anything else.
std::optional<DataModelRoot> ParseDataModelSetting(std::string_view text);
// "auto", "tr098" or "tr181".
const char* DataModelSettingText(DataModelRoot forced);

}  // namespace halyard
