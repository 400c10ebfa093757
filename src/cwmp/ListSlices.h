#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace halyard {

// A reply's element list cut into runs of whole elements, so that a reply of
// many megabytes can be parsed a run at a time, as fragments, instead of
// into one document tree.
struct ListSlice {
    std::size_t begin = 0;
    std::size_t end = 0;  // past the last element's end tag
};

// Cuts of about `sliceBytes` from the first element named `tagName` in
// `body` to the end of the last: each one after an end tag of that name that
// white space and the next element's start tag follow. Empty, so that the
// body is read as one document, unless:
// - the body outside the list holds no zero byte, comment, CDATA section,
//   DOCTYPE or processing instruction (a leading XML declaration aside),
//   and each slice passes SliceHoldsOnlyTagsAndText when it is read (so
//   that the list is looked through while it is in cache, on the threads
//   that read it; one that fails has the body read as one document);
// - the list begins and ends outside any tag, and no element of that name
//   starts after it;
// - the body without the list (the skeleton) is one XML document.
// The cuts are found by their text alone; one that falls inside something
// (an outer element, an attribute's value) leaves the slice before it no
// well-formed fragment, which parsing it shows. So when every slice and the
// skeleton are well formed, the whole body is, and the slices' elements are
// its own.
std::vector<ListSlice> PlanListSlices(std::string_view body, std::string_view tagName,
                                      std::size_t sliceBytes);

// Whether `slice` of `body` holds nothing a cut could fall into unnoticed:
// no zero byte, comment, CDATA section, DOCTYPE or processing instruction.
bool SliceHoldsOnlyTagsAndText(std::string_view body, const ListSlice& slice);

}  // namespace halyard
