#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// Loads `body` (bytes taken as they are, no decoding) and tells whether it is
// one XML document. pugixml forgives a few faults that a DOM parser rejects;
// the ones that change what a reply means are refused here as well: more than
// one top-level element, and text outside the top-level element.
bool LoadDocument(pugi::xml_document& document, std::string_view body, unsigned options);
// The same, parsing `body` where it lies: no copy of it is made, it is
// overwritten, and the document refers into it for as long as both live.
bool LoadDocumentInPlace(pugi::xml_document& document, std::string& body, unsigned options);

// The DOM's getElementsByTagName: the elements below `root` with this
// qualified name (prefix included, as written), nested ones included, in
// document order.
std::vector<pugi::xml_node> ElementsByTagName(pugi::xml_node root, const std::string& tagName);

// All text below `node` (character data and CDATA sections), concatenated in
// document order, for a document loaded with pugi::parse_embed_pcdata. The
// common text-only case returns a view into the document; otherwise the text
// is built in `scratch` and the view points there.
std::string_view TextContent(pugi::xml_node node, std::string& scratch);

}  // namespace halyard
