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

    bool operator==(const CwmpTags&) const = default;
};

// Reads the tags of `body` in a few passes over it; never a copy of it.
CwmpTags ReadCwmpTags(std::string_view body);

// The places of the texts ReadCwmpTags passes over a body for ("xmlns" and
// "<cwmp:"), found piece by piece while the body comes in: a large reply can
// then be read as soon as it is whole, not after two more passes over it.
class CwmpTagScan {
  public:
    // Looks at what `soFar`, the body so far, holds past what the last call
    // saw; each call's body begins with the last one's.
    void scan(std::string_view soFar);
    // ReadCwmpTags(body), for a body that is what was scanned or its start.
    // An unusual body (one with thousands of such places, or one not
    // scanned whole) is passed over as ReadCwmpTags would.
    CwmpTags read(std::string_view body) const;

  private:
    static constexpr std::size_t kMaxPlaces = 1024;
    struct Found {
        std::vector<std::size_t> places;
        std::size_t next = 0;  // where the next look begins
    };
    Found xmlns_, cwmpOpen_;
    std::size_t scanned_ = 0;
    bool tooMany_ = false;
};

// "prefix:name", or the name alone for the default namespace.
std::string QualifiedName(std::string_view prefix, std::string_view name);

}  // namespace halyard
