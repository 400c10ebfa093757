#include "session/XmlQueries.h"

namespace halyard {

namespace {

bool IsText(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Pre-order successor of `node` that stays inside `root`.
pugi::xml_node NextInTree(pugi::xml_node node, pugi::xml_node root) {
    if (pugi::xml_node child = node.first_child()) return child;
    for (; node && node != root; node = node.parent()) {
        if (pugi::xml_node sibling = node.next_sibling()) return sibling;
    }
    return {};
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// pugixml drops character data outside the top-level element without a word.
bool TextOnlyInsideMarkup(std::string_view body) {
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    while (!body.empty() && IsXmlSpace(body.front())) body.remove_prefix(1);
    while (!body.empty() && IsXmlSpace(body.back())) body.remove_suffix(1);
    return body.starts_with('<') && body.ends_with('>');
}

bool HasOneTopLevelElement(const pugi::xml_document& document) {
    int elements = 0;
    for (pugi::xml_node node : document.children()) {
        if (IsText(node)) return false;
        if (node.type() == pugi::node_element) ++elements;
    }
    return elements == 1;
}

}  // namespace

bool LoadDocument(pugi::xml_document& document, std::string_view body, unsigned options) {
    if (!TextOnlyInsideMarkup(body)) return false;
    const pugi::xml_parse_result result =
        document.load_buffer(body.data(), body.size(), options, pugi::encoding_utf8);
    return result && HasOneTopLevelElement(document);
}

ElementsByTagName::ElementsByTagName(pugi::xml_node root, std::string_view tagName)
    : root_(root), at_(root), tagName_(tagName) {}

pugi::xml_node ElementsByTagName::next() {
    while (at_) {
        at_ = NextInTree(at_, root_);
        if (at_ && at_.type() == pugi::node_element && tagName_ == at_.name()) return at_;
    }
    return {};
}

std::string_view TextContent(pugi::xml_node node, std::string& scratch) {
    const pugi::xml_node first = node.first_child();
    if (!first) return {};
    if (!first.next_sibling() && IsText(first)) return first.value();
    scratch.clear();
    for (pugi::xml_node at = first; at; at = NextInTree(at, node)) {
        if (IsText(at)) scratch += at.value();
    }
    return scratch;
}

}  // namespace halyard
