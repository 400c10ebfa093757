/*
 * Parses the message with pugixml, keeping its declaration, comments, processing instructions and
 * doctype as nodes, then writes the tree back with two-space indentation and no second declaration
 * of its own.
 */
#include "cwmp/PrettyXml.h"

#include <pugixml.hpp>
#include <sstream>

namespace halyard {

std::optional<std::string> PrettyXml(std::string_view xml) {
    pugi::xml_document document;
    const unsigned parsing = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                             pugi::parse_pi | pugi::parse_doctype;
    const auto parsed = document.load_buffer(xml.data(), xml.size(), parsing, pugi::encoding_utf8);
    // A body that parses but has no root element is refused as well.
    if (!parsed || !document.document_element()) return std::nullopt;
    std::ostringstream out;
    // The message's own declaration, if it had one, is one of its nodes.
    document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration,
                  pugi::encoding_utf8);
    std::string text = std::move(out).str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace halyard
