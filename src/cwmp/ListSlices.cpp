#include "cwmp/ListSlices.h"

#include <string.h>

#include <algorithm>
#include <pugixml.hpp>
#include <string>

#include "cwmp/XmlQueries.h"

namespace halyard {

namespace {

constexpr std::size_t npos = std::string_view::npos;

std::size_t SkipSpace(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsXmlSpace(text[pos])) ++pos;
    return pos;
}

// Whether the tag `open` ("<name" or "</name") starts at `pos`, its name
// ending there.
bool TagAt(std::string_view text, std::size_t pos, std::string_view open) {
    if (pos >= text.size() || text.substr(pos, open.size()) != open) return false;
    const std::size_t after = pos + open.size();
    return after < text.size() &&
           (IsXmlSpace(text[after]) || text[after] == '>' || text[after] == '/');
}

// The first tag `open` at or after `from`; npos when there is none. memmem
// skips ahead by pairs of bytes, where a search for the first byte would stop
// at every tag of the reply ("<" starts them all).
std::size_t FindTag(std::string_view text, std::string_view open, std::size_t from) {
    while (from < text.size()) {
        const void* found =
            ::memmem(text.data() + from, text.size() - from, open.data(), open.size());
        if (!found) break;
        const auto pos = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        if (TagAt(text, pos, open)) return pos;
        from = pos + 1;
    }
    return npos;
}

// The last tag `open`; npos when there is none.
std::size_t FindLastTag(std::string_view text, std::string_view open) {
    for (std::size_t at = text.rfind(open); at != npos;
         at = at == 0 ? npos : text.rfind(open, at - 1)) {
        if (TagAt(text, at, open)) return at;
    }
    return npos;
}

// Past the end tag that starts at `pos` ("</name", white space, ">").
std::size_t PastEndTag(std::string_view text, std::size_t pos, std::size_t openSize) {
    const std::size_t close = SkipSpace(text, pos + openSize);
    return close < text.size() && text[close] == '>' ? close + 1 : npos;
}

// The first place from `from` on, before `limit`, that ends an element of the
// list with another one following it; npos when there is none.
std::size_t NextCut(std::string_view body, std::string_view start, std::string_view finish,
                    std::size_t from, std::size_t limit) {
    for (std::size_t end = FindTag(body, finish, from); end != npos && end < limit;
         end = FindTag(body, finish, end + 1)) {
        const std::size_t past = PastEndTag(body, end, finish.size());
        if (past != npos && past < limit && TagAt(body, SkipSpace(body, past), start)) return past;
    }
    return npos;
}

// Where a leading XML declaration ends (its "?>"), 0 without one, npos
// when it never does.
std::size_t DeclarationEnd(std::string_view body) {
    const std::size_t first = body.find('<');
    return first != npos && body.substr(first, 5) == "<?xml" ? body.find("?>", first) : 0;
}

// Whether `marker` follows a "<" somewhere in body[from, end). The marker
// bytes are rare in a reply, so they are what is searched for.
bool HasMarkup(std::string_view body, std::size_t from, std::size_t end, char marker) {
    const std::string_view part = body.substr(0, end);
    for (std::size_t at = part.find(marker, from); at != npos; at = part.find(marker, at + 1)) {
        if (at > 0 && body[at - 1] == '<') return true;
    }
    return false;
}

// Whether body[begin, end) holds no zero byte (pugixml takes one for the end
// of what it reads, which a cut would move), no comment, CDATA section or
// DOCTYPE, and no processing instruction but the XML declaration that ends
// at `declarationEnd`: nothing a cut could fall into unnoticed. A search per
// byte: the first brings a slice into the cache, where the others are cheap.
bool OnlyTagsAndTextIn(std::string_view body, std::size_t begin, std::size_t end,
                       std::size_t declarationEnd) {
    return body.substr(begin, end - begin).find('\0') == npos &&
           !HasMarkup(body, begin, end, '!') &&
           !HasMarkup(body, std::max(begin, declarationEnd), end, '?');
}

// Whether `text`, read from outside any tag, ends outside any tag too: the
// list then begins and ends where the whole document has its tags, not in
// an attribute's value (which may hold "<" and ">" when quoted).
bool EndsOutsideTags(std::string_view text) {
    enum class In { Text, Tag, Quote } in = In::Text;
    char quote = 0;
    for (const char c : text) {
        if (in == In::Text) {
            if (c == '<') in = In::Tag;
        } else if (in == In::Quote) {
            if (c == quote) in = In::Tag;
        } else if (c == '"' || c == '\'') {
            quote = c;
            in = In::Quote;
        } else if (c == '>') {
            in = In::Text;
        } else if (c == '<') {
            return false;
        }
    }
    return in == In::Text;
}

bool SkeletonIsADocument(std::string_view body, std::size_t begin, std::size_t end) {
    std::string skeleton;
    skeleton.reserve(begin + body.size() - end);
    skeleton.append(body.substr(0, begin)).append(body.substr(end));
    // What lies around the list may be made to take many times its size as
    // a document: then it is not read in slices, and the whole reply meets
    // the bound of a whole document.
    if (!DomFitsBound(skeleton, 1)) return false;
    pugi::xml_document document;
    return LoadDocument(document, skeleton, kReplyParseOptions);
}

}  // namespace

std::vector<ListSlice> PlanListSlices(std::string_view body, std::string_view tagName,
                                      std::size_t sliceBytes) {
    const std::string start = "<" + std::string(tagName), finish = "</" + std::string(tagName);
    const std::size_t first = FindTag(body, start, 0);
    const std::size_t lastEnd = FindLastTag(body, finish);
    if (first == npos || lastEnd == npos || lastEnd < first) return {};
    const std::size_t listEnd = PastEndTag(body, lastEnd, finish.size());
    // The list itself is looked through slice by slice as it is read
    // (SliceHoldsOnlyTagsAndText); an XML declaration that has not ended
    // before it would allow there what it may not.
    const std::size_t declarationEnd = DeclarationEnd(body);
    if (listEnd == npos || FindTag(body, start, listEnd) != npos ||
        !EndsOutsideTags(body.substr(0, first)) || !EndsOutsideTags(body.substr(listEnd)) ||
        declarationEnd == npos || declarationEnd >= first ||
        !OnlyTagsAndTextIn(body, 0, first, declarationEnd) ||
        !OnlyTagsAndTextIn(body, listEnd, body.size(), declarationEnd) ||
        !SkeletonIsADocument(body, first, listEnd)) {
        return {};
    }
    std::vector<ListSlice> slices;
    std::size_t sliceBegin = first;
    while (sliceBegin + sliceBytes < listEnd) {
        const std::size_t cut = NextCut(body, start, finish, sliceBegin + sliceBytes, listEnd);
        if (cut == npos) break;
        slices.push_back({sliceBegin, cut});
        sliceBegin = cut;
    }
    slices.push_back({sliceBegin, listEnd});
    return slices;
}

bool SliceHoldsOnlyTagsAndText(std::string_view body, const ListSlice& slice) {
    // A plan has the XML declaration end before its first slice.
    return OnlyTagsAndTextIn(body, slice.begin, slice.end, 0);
}

}  // namespace halyard
