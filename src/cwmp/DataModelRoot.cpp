/*
 * Maps between the data model root and its texts, and finds the root an Inform shows. The Inform
 * read loads the body as a pugixml document and walks every element depth first. It returns at the
 * first ParameterValueStruct whose Name begins with a known root, and keeps a DeviceSummary value
 * only as a fallback. The setting pair parses and prints the DataModel setting, where Unknown
 * stands for auto.
 */
#include "cwmp/DataModelRoot.h"

#include <pugixml.hpp>

#include "cwmp/XmlQueries.h"
#include "util/AsciiCase.h"

namespace halyard {

namespace {

constexpr std::string_view kTr098Root = "InternetGatewayDevice.";
constexpr std::string_view kTr181Root = "Device.";

// The trailing dot of each root matters: "Device.DeviceInfo." gives Tr181, while "DeviceSummary"
// alone gives Unknown.
DataModelRoot RootOfName(std::string_view name) {
    if (name.starts_with(kTr098Root)) return DataModelRoot::Tr098;
    if (name.starts_with(kTr181Root)) return DataModelRoot::Tr181;
    return DataModelRoot::Unknown;
}

// "InternetGatewayDevice:1.4[](...)" or "Device:2.11[](...)".
DataModelRoot RootOfSummary(std::string_view summary) {
    if (summary.starts_with("InternetGatewayDevice:")) return DataModelRoot::Tr098;
    if (summary.starts_with("Device:")) return DataModelRoot::Tr181;
    return DataModelRoot::Unknown;
}

}  // namespace

const char* RootObjectName(DataModelRoot root) {
    switch (root) {
        case DataModelRoot::Tr098:
            // Both views were made from string literals, so data() points at a text that ends in a
            // NUL and can be returned as a C string.
            return kTr098Root.data();
        case DataModelRoot::Tr181:
            return kTr181Root.data();
        case DataModelRoot::Unknown:
            break;
    }
    return "";
}

DataModelRoot RootFromObjectName(std::string_view name) {
    if (name == kTr098Root) return DataModelRoot::Tr098;
    if (name == kTr181Root) return DataModelRoot::Tr181;
    return DataModelRoot::Unknown;
}

DataModelRoot DataModelRootOfInform(std::string_view informBody) {
    // An Inform is small; an outsized one is not worth a document.
    constexpr std::size_t kLargestInform = 4 * 1024 * 1024;
    // Bodies over 4 MiB give Unknown without being parsed at all.
    if (informBody.size() > kLargestInform) return DataModelRoot::Unknown;
    pugi::xml_document document;
    if (!LoadDocument(document, informBody, pugi::parse_default | pugi::parse_embed_pcdata)) {
        return DataModelRoot::Unknown;
    }
    return DataModelRootOfInform(document);
}

DataModelRoot DataModelRootOfInform(const pugi::xml_document& document) {
    DataModelRoot fromSummary = DataModelRoot::Unknown;
    std::string scratch;
    for (pugi::xml_node node = document.first_child(); !IsNull(node);) {
        if (node.type() == pugi::node_element && LocalName(node.name()) == "ParameterValueStruct") {
            const std::string_view name = TextContent(ChildByLocalName(node, "Name"), scratch);
            if (const DataModelRoot root = RootOfName(name); root != DataModelRoot::Unknown) {
                return root;
            }
            // Only the first DeviceSummary is kept, but a later Name with a known root still wins,
            // since that case returns at once.
            if (fromSummary == DataModelRoot::Unknown && name.ends_with("DeviceSummary")) {
                fromSummary = RootOfSummary(TextContent(ChildByLocalName(node, "Value"), scratch));
            }
        }
        // Depth first, in document order, without recursion.
        if (!IsNull(node.first_child())) {
            node = node.first_child();
            continue;
        }
        while (!IsNull(node) && IsNull(node.next_sibling())) node = node.parent();
        if (!IsNull(node)) node = node.next_sibling();
    }
    return fromSummary;
}

std::optional<DataModelRoot> ParseDataModelSetting(std::string_view text) {
    const std::string folded = FoldAsciiCase(text);
    // For example, "AUTO" and "" give Unknown, "Tr181" gives Tr181, and "tr-181" gives nullopt.
    if (folded.empty() || folded == "auto") return DataModelRoot::Unknown;
    if (folded == "tr098") return DataModelRoot::Tr098;
    if (folded == "tr181") return DataModelRoot::Tr181;
    return std::nullopt;
}

const char* DataModelSettingText(DataModelRoot forced) {
    switch (forced) {
        case DataModelRoot::Tr098:
            return "tr098";
        case DataModelRoot::Tr181:
            return "tr181";
        case DataModelRoot::Unknown:
            break;
    }
    return "auto";
}

}  // namespace halyard
