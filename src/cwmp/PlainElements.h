#pragma once

#include <string_view>
#include <vector>

namespace halyard {

// One element of a names or values list as devices mostly write it: its
// Name, then its Writable (names) or its Value and the Value's xsi:type
// (values; empty without one). The texts are views of the slice.
struct PlainElement {
    std::string_view name;
    std::string_view second;
    std::string_view type;
};

// Reads `slice`, a run of whole elements of a names (`values` false) or
// values list, when it is nothing but elements written exactly so:
//
//   <ParameterInfoStruct><Name>T</Name><Writable>T</Writable></ParameterInfoStruct>
//   <ParameterValueStruct><Name>T</Name><Value xsi:type="A">T</Value></ParameterValueStruct>
//
// with white space between tags (not inside them), the Value's attribute
// optional, texts T without "<", "&" or CR and A without a quote, "<", "&"
// or white space other than blanks. An XML parser reads such text as the
// bytes it is, so the elements need none. False, with `elements` emptied,
// for anything else: that slice is then parsed.
bool ReadPlainElements(std::string_view slice, bool values, std::vector<PlainElement>& elements);

}  // namespace halyard
