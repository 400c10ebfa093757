#include "cwmp/InformFields.h"

#include <pugixml.hpp>

#include "cwmp/XmlQueries.h"

namespace halyard {

namespace {

constexpr std::string_view kUrlParameter = ".ManagementServer.ConnectionRequestURL";

// A child by its local name: devices write these unprefixed, but a prefix
// costs nothing to allow.
pugi::xml_node ChildNamed(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node child = parent.first_child(); !IsNull(child);
         child = child.next_sibling()) {
        std::string_view name = child.name();
        if (const auto colon = name.find(':'); colon != std::string_view::npos) {
            name.remove_prefix(colon + 1);
        }
        if (name == local) return child;
    }
    return {};
}

}  // namespace

std::string ReportedConnectionRequestUrl(std::string_view informBody) {
    // An Inform is small; an outsized one is not worth a document.
    constexpr std::size_t kLargestInform = 4 * 1024 * 1024;
    if (informBody.size() > kLargestInform) return {};
    pugi::xml_document document;
    if (!LoadDocument(document, informBody, pugi::parse_default | pugi::parse_embed_pcdata)) {
        return {};
    }
    ElementsByTagName structs(document, "ParameterValueStruct");
    std::string scratch;
    for (pugi::xml_node element = structs.next(); !IsNull(element); element = structs.next()) {
        const std::string_view name = TextContent(ChildNamed(element, "Name"), scratch);
        if (!name.ends_with(kUrlParameter)) continue;
        return std::string(TextContent(ChildNamed(element, "Value"), scratch));
    }
    return {};
}

}  // namespace halyard
