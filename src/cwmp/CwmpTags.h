#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// What a device POST says of itself, read from its CWMP tags. Devices bind
// the CWMP namespace (urn:dslforum-org:cwmp-1-0 to 1-4) to prefixes of their
// own choosing ("cwmp", "cwmp1", "ns2", ...) or make it the default one, so
// tags are recognised by the namespace their prefix is bound to. "cwmp" always
// counts, bound or not, as it always has.
struct CwmpTags {
    // Anywhere in the body, as the listener has always looked for them.
    bool inform = false;
    bool transferComplete = false;
    bool fault = false;
    // The first element inside the SOAP Body when it is a CWMP one: the
    // message's method ("GetParameterNamesResponse", "GetRPCMethods", ...),
    // by its local name. Empty when the Body holds no CWMP element first.
    std::string method;
    // The prefix the message's CWMP elements use: the method's, else that of
    // the first CWMP tag found; "" for the default namespace.
    std::string prefix = "cwmp";
    // The text of the header's ID element up to the next "<" (empty when its
    // start tag never ends); none when the body has no ID element.
    std::optional<std::string> id;
};

// Reads the tags of `body` in a few passes over it; never a copy of it.
CwmpTags ReadCwmpTags(std::string_view body);

// "prefix:name", or the name alone for the default namespace.
std::string QualifiedName(std::string_view prefix, std::string_view name);

}  // namespace halyard
