#pragma once

#include <bit>
#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <type_traits>

namespace halyard {

// How device replies are loaded. No namespace processing, no DTD: names are
// matched as written. Bytes are taken as they come (the caller loads with
// encoding_utf8, which decodes nothing), so any 8-bit text reaches the rows as
// sent. A text child that is only white space is kept, so a value of " "
// shows as such. An element's first text is kept in the element itself, which
// saves a node per name and value and the steps to reach it.
inline constexpr unsigned kReplyParseOptions =
    pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

// XML's white space: blank, tab, carriage return, line feed.
inline bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Loads `body` (bytes taken as they are, no decoding) and tells whether it is
// one XML document. pugixml forgives a few faults that a DOM parser rejects;
// the ones that change what a reply means are refused here as well: more than
// one top-level element, and text outside the top-level element.
bool LoadDocument(pugi::xml_document& document, std::string_view body, unsigned options);
// The same, parsing `body` where it lies: no copy of it is made, it is
// overwritten, and the document refers into it for as long as both live.
bool LoadDocumentInPlace(pugi::xml_document& document, std::string& body, unsigned options);

// About how many nodes a DOM of `body` would hold, from its bytes alone, never
// fewer: every start tag, every "=" (an attribute), every text after an end
// tag or an empty element (an element's first text is kept in it).
std::size_t DomNodeEstimate(std::string_view body);
// Whether `body` may be loaded as one document: what the DOM takes beside
// the body (about kDomBytesPerNode a node) stays within `times` the body's
// size, or within kDomAlwaysAllowedBytes for a small body. A reply of empty
// elements would otherwise take many times its size.
inline constexpr std::size_t kDomBytesPerNode = 72;
inline constexpr std::size_t kDomAlwaysAllowedBytes = 32u << 20;
bool DomFitsBound(std::string_view body, std::size_t times);

// A node is a handle of one pointer, null for no node. Reading it directly
// spares a call into the library per test (its operator bool is not inline),
// which counts when stepping over every element of a large reply.
static_assert(sizeof(pugi::xml_node) == sizeof(void*) &&
              std::is_trivially_copyable_v<pugi::xml_node>);
inline bool IsNull(pugi::xml_node node) { return std::bit_cast<void*>(node) == nullptr; }
inline bool IsSame(pugi::xml_node a, pugi::xml_node b) {
    return std::bit_cast<void*>(a) == std::bit_cast<void*>(b);
}

// The DOM's getElementsByTagName, one element at a time: the elements below
// `root` with this qualified name (prefix included, as written), nested ones
// included, in document order. No list is built, so a reader can take each
// element as it is found.
class ElementsByTagName {
  public:
    // `tagName` must outlive the walk.
    ElementsByTagName(pugi::xml_node root, const char* tagName);

    // The next element; null when there are no more. With `skipBelow`, what
    // lies below the element returned last is not searched: for a caller that
    // has seen that no child of it is named so or has children of its own.
    pugi::xml_node next(bool skipBelow = false);
    // Goes on as if `element`, one this walk returned, had been returned last.
    void resumeAfter(pugi::xml_node element) {
        started_ = true;
        last_ = element;
    }

  private:
    pugi::xml_node step(pugi::xml_node node, bool descend) const;

    pugi::xml_node root_;
    pugi::xml_node last_;
    const char* tagName_;
    bool started_ = false;
};

// "cwmp:Inform" as "Inform": devices write CWMP elements under any prefix.
std::string_view LocalName(std::string_view qualified);
// The first element child of `parent` with this local name; null when none.
pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view local);

// How many siblings `node` has after it, itself included.
std::size_t CountFrom(pugi::xml_node node);

// About how many elements a list that starts at `first` holds, to make room
// for them at once: the bytes from `first` to the end of the `bodySize`-byte
// body over the bytes `first` itself spans. Only a hint; it reads two nodes,
// not the list, unless the document cannot tell where its nodes lie.
std::size_t EstimateListLength(pugi::xml_node first, std::size_t bodySize);

// All text below `node` (character data and CDATA sections), concatenated in
// document order, for a document loaded with pugi::parse_embed_pcdata. The
// common text-only case returns a view into the document; otherwise the text
// is built in `scratch` and the view points there. `firstChild` is
// node.first_child(), which the caller has at hand.
std::string_view TextContent(pugi::xml_node node, pugi::xml_node firstChild, std::string& scratch);
inline std::string_view TextContent(pugi::xml_node node, std::string& scratch) {
    return TextContent(node, node.first_child(), scratch);
}

}  // namespace halyard
