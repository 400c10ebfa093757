/*
 * Reads the replies the names and values reader leaves aside. Attribute structs and method lists
 * become rows of the results table, and set-value faults become one message suffix. Instance
 * numbers and notification levels are checked as decimal texts. Child elements are matched by
 * ChildNamed, ignoring letter case. Attribute names must pass the session's result filter, and the
 * branch that was asked for is skipped.
 */
#include "cwmp/RpcReplyReader.h"

#include <charconv>
#include <pugixml.hpp>
#include <string>

#include "cwmp/NameFilter.h"
#include "cwmp/XmlQueries.h"
#include "results/Notification.h"
#include "util/AsciiCase.h"

namespace halyard {

namespace {

// Long enough for any real parameter name; a longer one is cut in a message.
constexpr std::size_t kLongestNamedParameter = 256;

// Strips XML white space at both ends, so " 42 " reads as 42 and an all-space text becomes empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

template <class Number>
std::optional<Number> ReadDecimal(std::string_view text) {
    text = Trimmed(text);
    Number value{};
    const char* end = text.data() + text.size();
    // from_chars takes no surrounding space, hence the trim. The whole trimmed text must be
    // digits: "12a" stops short of end and fails, and overflow fails too, so "4294967296" is
    // nullopt as uint32.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// The first child element named `name`, ignoring letter case as the values
// reader does.
pugi::xml_node ChildNamed(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node child = parent.first_child(); !IsNull(child);
         child = child.next_sibling()) {
        if (child.type() == pugi::node_element && EqualsIgnoreAsciiCase(child.name(), name)) {
            return child;
        }
    }
    return {};
}

std::string ChildText(pugi::xml_node parent, std::string_view name) {
    const pugi::xml_node child = ChildNamed(parent, name);
    // A missing child gives an empty string, the same as an empty one.
    if (IsNull(child)) return {};
    std::string scratch;
    return std::string(TextContent(child, scratch));
}

// The entries of an array element, joined with ", ".
std::string JoinedEntries(pugi::xml_node list) {
    std::string joined;
    std::string scratch;
    for (pugi::xml_node entry = list.first_child(); !IsNull(entry); entry = entry.next_sibling()) {
        // Only element children count, so white space between entries adds no empty item: entries
        // Subscriber and Admin give "Subscriber, Admin".
        if (entry.type() != pugi::node_element) continue;
        if (!joined.empty()) joined += ", ";
        joined += TextContent(entry, scratch);
    }
    return joined;
}

std::string ShownName(std::string name) {
    // A 300-byte name becomes its first 256 bytes plus "...", 259 bytes in all; shorter names pass
    // unchanged.
    if (name.size() > kLongestNamedParameter) name = name.substr(0, kLongestNamedParameter) + "...";
    return name;
}

}  // namespace

std::optional<std::uint32_t> ReadInstanceNumber(std::string_view text) {
    const auto number = ReadDecimal<std::uint32_t>(text);
    // Zero is refused because instances are numbered from 1.
    if (!number || *number == 0) return std::nullopt;
    return number;
}

std::optional<int> ReadNotificationLevel(std::string_view text) {
    const auto level = ReadDecimal<int>(text);
    // Negative levels and ones above kHighestNotificationLevel give nullopt.
    if (!level || *level < 0 || *level > kHighestNotificationLevel) return std::nullopt;
    return level;
}

void ReadAttributesReply(const pugi::xml_document& document, const SessionState& state,
                         ResultsTable::Editor& rows) {
    const NameFilter filter(state.resultFilter);
    const std::string& asked = state.attributesPath;
    // An empty path or one ending in "." names a branch, and the reply's entry for that branch
    // itself gets no row; a leaf path is never skipped this way.
    const bool askedBranch = asked.empty() || asked.back() == '.';
    ElementsByTagName elements(document, "ParameterAttributeStruct");
    for (pugi::xml_node element = elements.next(); !IsNull(element); element = elements.next()) {
        const std::string name = ChildText(element, "Name");
        if (askedBranch && EqualsIgnoreAsciiCase(name, asked)) continue;
        if (!filter.accepts(name)) continue;
        const auto level = ReadNotificationLevel(ChildText(element, "Notification"));
        // A missing or out-of-range Notification adds no row at all.
        if (!level) continue;
        const pugi::xml_node accessList = ChildNamed(element, "AccessList");
        const std::string entries = IsNull(accessList) ? std::string() : JoinedEntries(accessList);
        // The row is found by name first, so a name listed twice ends with the later attributes.
        rows.setAttributes(rows.findOrAppendRow(name), *level, entries);
    }
}

std::size_t ReadRpcMethodsReply(const pugi::xml_document& document, ResultsTable::Editor& rows) {
    ElementsByTagName lists(document, "MethodList");
    const pugi::xml_node list = lists.next();
    // Only the first MethodList is read; without one nothing is added and none are left out.
    if (IsNull(list)) return 0;
    std::size_t shown = 0;
    std::size_t leftOut = 0;
    std::string scratch;
    for (pugi::xml_node entry = list.first_child(); !IsNull(entry); entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element) continue;
        const std::string_view method = Trimmed(TextContent(entry, scratch));
        // Blank entries and names that already have a row are skipped and not counted as left out.
        if (method.empty() || rows.findRow(method)) continue;
        // Once the cap is reached, later names are only counted: 1030 distinct methods give 1024
        // rows and a return of 6.
        if (shown == kMostRpcMethodRows) {
            ++leftOut;
            continue;
        }
        rows.appendRow(method);
        ++shown;
    }
    return leftOut;
}

std::string RefusedParametersText(const pugi::xml_document& document) {
    std::string text;
    std::size_t named = 0;
    std::size_t more = 0;
    ElementsByTagName faults(document, "SetParameterValuesFault");
    for (pugi::xml_node fault = faults.next(); !IsNull(fault); fault = faults.next()) {
        // Past the cap only a count is kept: 12 faults name 10 and end with "; and 2 more".
        if (named == kMostRefusedNamed) {
            ++more;
            continue;
        }
        text += named++ == 0 ? ". Refused: " : "; ";
        text += ShownName(ChildText(fault, "ParameterName"));
        const std::string faultString = ShownName(ChildText(fault, "FaultString"));
        const std::string code = ShownName(ChildText(fault, "FaultCode"));
        // A missing FaultString or FaultCode leaves out just its part, so the bare name is still
        // listed.
        if (!faultString.empty()) text += ": " + faultString;
        if (!code.empty()) text += " (" + code + ")";
    }
    if (more > 0) text += "; and " + std::to_string(more) + " more";
    return text;
}

}  // namespace halyard
