#include "cwmp/XmlQueries.h"

#include <algorithm>

#include <cstring>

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

// An element's first text is kept in the element itself (parse_embed_pcdata):
// only a text after an end tag or an empty element's tag is a node of its own.
std::size_t DomNodeEstimate(std::string_view body) {
    std::size_t nodes = 0;
    bool endTag = false;  // the tag being read began with "</"
    const std::size_t size = body.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = body[i];
        if (c == '<') {
            endTag = i + 1 < size && body[i + 1] == '/';
            nodes += !endTag;
        } else if (c == '>') {
            const bool closesElement = endTag || (i > 0 && body[i - 1] == '/');
            nodes += closesElement && i + 1 < size && body[i + 1] != '<';
        } else {
            nodes += c == '=';
        }
    }
    return nodes;
}

bool DomFitsBound(std::string_view body, std::size_t times) {
    const std::size_t allowed = std::max(times * body.size(), kDomAlwaysAllowedBytes);
    // Most bodies are small enough that no count is needed.
    if (body.size() * kDomBytesPerNode <= allowed) return true;
    return DomNodeEstimate(body) <= allowed / kDomBytesPerNode;
}

bool LoadDocument(pugi::xml_document& document, std::string_view body, unsigned options) {
    if (!TextOnlyInsideMarkup(body)) return false;
    const pugi::xml_parse_result result =
        document.load_buffer(body.data(), body.size(), options, pugi::encoding_utf8);
    return result && HasOneTopLevelElement(document);
}

bool LoadDocumentInPlace(pugi::xml_document& document, std::string& body, unsigned options) {
    if (!TextOnlyInsideMarkup(body)) return false;
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(body.data(), body.size(), options, pugi::encoding_utf8);
    return result && HasOneTopLevelElement(document);
}

ElementsByTagName::ElementsByTagName(pugi::xml_node root, const char* tagName)
    : root_(root), tagName_(tagName) {}

pugi::xml_node ElementsByTagName::next(bool skipBelow) {
    pugi::xml_node node;
    if (!started_) {
        started_ = true;
        node = root_.first_child();
    } else if (!IsNull(last_)) {
        node = step(last_, !skipBelow);
    }
    // Most names differ in their first byte, and text nodes have no name:
    // that byte settles nearly every node without a call.
    for (; !IsNull(node); node = step(node, true)) {
        const char* name = node.name();
        if (name[0] == tagName_[0] && std::strcmp(name, tagName_) == 0) break;
    }
    last_ = node;
    return node;
}

// Pre-order successor of `node` below root_, optionally passing over what
// lies below `node`. A loop, not recursion: a deeply nested body must not
// exhaust the stack.
pugi::xml_node ElementsByTagName::step(pugi::xml_node node, bool descend) const {
    if (descend) {
        const pugi::xml_node child = node.first_child();
        if (!IsNull(child)) return child;
    }
    for (; !IsNull(node) && !IsSame(node, root_); node = node.parent()) {
        const pugi::xml_node sibling = node.next_sibling();
        if (!IsNull(sibling)) return sibling;
    }
    return {};
}

std::string_view LocalName(std::string_view qualified) {
    if (const auto colon = qualified.find(':'); colon != std::string_view::npos) {
        qualified.remove_prefix(colon + 1);
    }
    return qualified;
}

pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node child = parent.first_child(); !IsNull(child);
         child = child.next_sibling()) {
        if (child.type() == pugi::node_element && LocalName(child.name()) == local) return child;
    }
    return {};
}

std::size_t CountFrom(pugi::xml_node node) {
    std::size_t count = 0;
    for (; !IsNull(node); node = node.next_sibling()) ++count;
    return count;
}

std::size_t EstimateListLength(pugi::xml_node first, std::size_t bodySize) {
    const pugi::xml_node second = first.next_sibling();
    if (IsNull(second)) return 1;
    const std::ptrdiff_t at = first.offset_debug();
    const std::ptrdiff_t span = second.offset_debug() - at;
    if (at < 0 || span <= 0 || static_cast<std::size_t>(at) >= bodySize) return CountFrom(first);
    return (bodySize - static_cast<std::size_t>(at)) / static_cast<std::size_t>(span);
}

std::string_view TextContent(pugi::xml_node node, pugi::xml_node first, std::string& scratch) {
    // Parsed with parse_embed_pcdata, an element keeps its first text as its
    // own value; later text, CDATA and deeper text are nodes below it.
    if (IsNull(first)) return node.value();
    scratch = node.value();
    for (pugi::xml_node at = first; at; at = NextInTree(at, node)) scratch += at.value();
    return scratch;
}

}  // namespace halyard
