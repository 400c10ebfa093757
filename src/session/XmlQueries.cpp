#include "session/XmlQueries.h"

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

bool LoadDocumentInPlace(pugi::xml_document& document, std::string& body, unsigned options) {
    if (!TextOnlyInsideMarkup(body)) return false;
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(body.data(), body.size(), options, pugi::encoding_utf8);
    return result && HasOneTopLevelElement(document);
}

namespace {

// pugixml walks the tree itself and calls back once per node, which costs far
// less than stepping through it node by node from outside the library.
class TagCollector : public pugi::xml_tree_walker {
public:
    TagCollector(const std::string& tagName, std::vector<pugi::xml_node>& found)
        : tagName_(tagName), found_(found) {}

    bool for_each(pugi::xml_node& node) override {
        // Most names differ in their first byte, and text nodes have no name:
        // that byte settles nearly every node without a call.
        const char* name = node.name();
        if (name[0] == tagName_[0] && std::strcmp(name, tagName_.c_str()) == 0) {
            found_.push_back(node);
        }
        return true;
    }

private:
    const std::string& tagName_;
    std::vector<pugi::xml_node>& found_;
};

}  // namespace

std::vector<pugi::xml_node> ElementsByTagName(pugi::xml_node root, const std::string& tagName) {
    std::vector<pugi::xml_node> found;
    TagCollector collector(tagName, found);
    root.traverse(collector);
    return found;
}

std::string_view TextContent(pugi::xml_node node, std::string& scratch) {
    // Parsed with parse_embed_pcdata, an element keeps its first text as its
    // own value; later text, CDATA and deeper text are nodes below it.
    const pugi::xml_node first = node.first_child();
    if (!first) return node.value();
    scratch = node.value();
    for (pugi::xml_node at = first; at; at = NextInTree(at, node)) scratch += at.value();
    return scratch;
}

}  // namespace halyard
