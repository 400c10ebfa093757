#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace halyard {

// Loads `body` (bytes taken as they are, no decoding) and tells whether it is
// one XML document. pugixml forgives a few faults that a DOM parser rejects;
// the ones that change what a reply means are refused here as well: more than
// one top-level element, and text outside the top-level element.
bool LoadDocument(pugi::xml_document& document, std::string_view body, unsigned options);

// The elements below `root` with one qualified name (prefix included, as
// written), in document order, nested ones included: the DOM's
// getElementsByTagName, walked lazily instead of collected into a list.
class ElementsByTagName {
public:
    ElementsByTagName(pugi::xml_node root, std::string_view tagName);
    // The next matching element, or an empty node when there is none.
    pugi::xml_node next();

private:
    pugi::xml_node root_;
    pugi::xml_node at_;
    std::string_view tagName_;
};

// All text below `node` (character data and CDATA sections), concatenated in
// document order. The common single-text-child case returns a view into the
// document; otherwise the text is built in `scratch` and the view points there.
std::string_view TextContent(pugi::xml_node node, std::string& scratch);

}  // namespace halyard
