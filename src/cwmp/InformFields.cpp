/*
 * Reads the sender fields of a TR-069 Inform into an InformDetails. Load rejects bodies over 4 MiB
 * and parses the rest. FindNamed then walks the tree to the first element whose local name is
 * Inform, and the DeviceId fields, EventCodes and three parameters are read from it by local name.
 * Each text goes through Shown, which trims XML white space, cuts to a byte bound and turns
 * control bytes into "?". UrlOf drops an overlong URL rather than cutting it. wellFormed is set
 * only once an Inform element is found; any field missing below it stays empty.
 */
#include "cwmp/InformFields.h"

#include <pugixml.hpp>

#include "cwmp/XmlQueries.h"
#include "util/AsciiCase.h"

namespace halyard {

namespace {

constexpr std::string_view kUrlParameter = ".ManagementServer.ConnectionRequestURL";
constexpr std::string_view kSoftwareParameter = ".DeviceInfo.SoftwareVersion";
constexpr std::string_view kHardwareParameter = ".DeviceInfo.HardwareVersion";
// An Inform is small; an outsized one is not worth a document.
constexpr std::size_t kLargestInform = 4 * 1024 * 1024;

// The first element below `root` with this local name, in document order.
pugi::xml_node FindNamed(pugi::xml_node root, std::string_view local) {
    // A depth-first walk in document order that keeps no stack, so a deeply nested body cannot
    // exhaust the call stack.
    for (pugi::xml_node node = root.first_child(); !IsNull(node);) {
        if (node.type() == pugi::node_element && LocalName(node.name()) == local) return node;
        if (!IsNull(node.first_child())) {
            node = node.first_child();
            continue;
        }
        while (!IsSame(node, root) && IsNull(node.next_sibling())) node = node.parent();
        if (IsSame(node, root)) break;
        node = node.next_sibling();
    }
    return {};
}

bool Load(pugi::xml_document& document, std::string_view body) {
    // The size test comes first, so an outsized body is never parsed.
    return body.size() <= kLargestInform &&
           LoadDocument(document, body, pugi::parse_default | pugi::parse_embed_pcdata);
}

// Bounded, one line, no control bytes: safe in a log line, a table cell or a
// settings value.
std::string Shown(std::string_view text, std::size_t longest = kLongestInformText) {
    while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
    std::string shown(text.substr(0, longest));
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x80 and up are kept, so UTF-8 text passes, while tab, newline and DEL do not:
        // "a\nb" becomes "a?b".
        if (byte < 0x20 || byte == 0x7f) c = '?';
    }
    return shown;
}

std::string TextOf(pugi::xml_node node) {
    std::string scratch;
    // `scratch` lives until Shown has copied the text, in case the view refers to it.
    return Shown(TextContent(node, scratch));
}

// A URL cut short would be another address: one too long is none at all.
std::string UrlOf(pugi::xml_node node) {
    std::string scratch;
    const std::string_view text = TextContent(node, scratch);
    // The length test is made before trimming, so surrounding white space counts: a 3000-byte
    // value gives "", a 100-byte one is kept whole.
    return text.size() > kLongestInformUrl ? std::string() : Shown(text, kLongestInformUrl);
}

}  // namespace

InformDetails ReadInformDetails(std::string_view informBody) {
    InformDetails details;
    pugi::xml_document document;
    if (!Load(document, informBody)) return details;
    const pugi::xml_node inform = FindNamed(document, "Inform");
    if (IsNull(inform)) return details;
    details.wellFormed = true;
    const pugi::xml_node id = ChildByLocalName(inform, "DeviceId");
    details.manufacturer = TextOf(ChildByLocalName(id, "Manufacturer"));
    details.oui = TextOf(ChildByLocalName(id, "OUI"));
    details.productClass = TextOf(ChildByLocalName(id, "ProductClass"));
    details.serialNumber = TextOf(ChildByLocalName(id, "SerialNumber"));
    const pugi::xml_node events = ChildByLocalName(inform, "Event");
    // Only codes that are kept count toward the bound of 32; an empty EventCode is skipped and
    // does not use a place.
    for (pugi::xml_node event = events.first_child();
         !IsNull(event) && details.events.size() < kMostInformEvents;
         event = event.next_sibling()) {
        if (event.type() != pugi::node_element) continue;
        std::string code = TextOf(ChildByLocalName(event, "EventCode"));
        if (!code.empty()) details.events.push_back(std::move(code));
    }
    const pugi::xml_node list = ChildByLocalName(inform, "ParameterList");
    std::string scratch;
    // Every entry is scanned, with no bound on the list's length.
    for (pugi::xml_node entry = list.first_child(); !IsNull(entry); entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element) continue;
        // `name` may refer to `scratch` and is used only within this iteration, before the next
        // TextContent call reuses it.
        const std::string_view name = TextContent(ChildByLocalName(entry, "Name"), scratch);
        const pugi::xml_node value = ChildByLocalName(entry, "Value");
        // The suffix test matches under any data model root, for example both
        // "InternetGatewayDevice.DeviceInfo.SoftwareVersion" and
        // "Device.DeviceInfo.SoftwareVersion". The first entry that yields a non-empty value wins.
        if (name.ends_with(kSoftwareParameter) && details.softwareVersion.empty()) {
            details.softwareVersion = TextOf(value);
        } else if (name.ends_with(kHardwareParameter) && details.hardwareVersion.empty()) {
            details.hardwareVersion = TextOf(value);
        } else if (name.ends_with(kUrlParameter) && details.connectionRequestUrl.empty()) {
            details.connectionRequestUrl = UrlOf(value);
        }
    }
    // The root is taken from the whole parsed document, not from the fields read above.
    details.root = DataModelRootOfInform(document);
    return details;
}

std::string InformDetails::identity() const {
    if (serialNumber.empty()) return {};
    std::string text = oui;
    // With OUI "00D09E", no product class and serial "123", the result is "00D09E-123". With no
    // OUI but product class "X", it is "X-123", with no leading "-".
    if (!productClass.empty()) text += (text.empty() ? "" : "-") + productClass;
    return text + (text.empty() ? "" : "-") + serialNumber;
}

bool InformDetails::hasEvent(std::string_view code) const {
    for (const std::string& event : events) {
        // Codes compare ignoring ASCII case, so "6 connection request" matches the sent "6
        // CONNECTION REQUEST".
        if (EqualsIgnoreAsciiCase(event, code)) return true;
    }
    return false;
}

std::string InformDetails::eventsText() const {
    std::string text;
    for (const std::string& event : events) text += (text.empty() ? "" : ", ") + event;
    return text;
}

bool SameDeviceIdentity(std::string_view a, std::string_view b) {
    // The whole identity is compared ignoring case, so serial numbers that differ only in letter
    // case also count as the same device.
    return EqualsIgnoreAsciiCase(a, b);
}

}  // namespace halyard
