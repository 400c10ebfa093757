#include "cwmp/CwmpTags.h"

#include <algorithm>
#include <utility>

#include "util/FindText.h"

namespace halyard {

namespace {

constexpr std::string_view kCwmpNamespace = "urn:dslforum-org:cwmp-1-";
// A body could declare any number of prefixes; a handful is all a device
// uses, and each one costs a pass over the body.
constexpr std::size_t kMaxPrefixes = 8;
// The prefix that counts whether bound or not, and the texts looked for.
constexpr std::string_view kAlwaysCwmp = "cwmp";
constexpr std::string_view kXmlns = "xmlns";
constexpr std::string_view kCwmpOpen = "<cwmp:";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EndsName(char c) { return c == '>' || c == '/' || IsSpace(c); }

// The name that starts at `at`: up to a blank, "/" or ">".
std::string_view NameAt(std::string_view body, std::size_t at) {
    std::size_t end = at;
    while (end < body.size() && !EndsName(body[end])) ++end;
    return body.substr(at, end - at);
}

struct Bindings {
    std::vector<std::string> prefixes{"cwmp"};
    bool defaultIsCwmp = false;
};

// The value of the attribute whose "=" follows `at` (blanks allowed), when it
// is quoted; npos-free: an empty view when it is not.
std::string_view AttributeValueAfter(std::string_view body, std::size_t at) {
    while (at < body.size() && IsSpace(body[at])) ++at;
    if (at >= body.size() || body[at] != '=') return {};
    ++at;
    while (at < body.size() && IsSpace(body[at])) ++at;
    if (at >= body.size() || (body[at] != '"' && body[at] != '\'')) return {};
    const char quote = body[at];
    const std::size_t end = body.find(quote, at + 1);
    if (end == std::string_view::npos) return {};
    return body.substr(at + 1, end - at - 1);
}

// Calls `visit` with every place of `text` in `body`: from `known` when the
// places were found already (those that lie wholly inside `body`), else by
// a pass over it.
template <typename Visit>
void ForEachPlace(std::string_view body, std::string_view text,
                  const std::vector<std::size_t>* known, Visit visit) {
    if (known) {
        for (const std::size_t at : *known) {
            if (at + text.size() <= body.size()) visit(at);
        }
        return;
    }
    for (auto at = FindText(body, text); at != std::string_view::npos;
         at = FindText(body, text, at + 1)) {
        visit(at);
    }
}

// Every "xmlns:P" or "xmlns" declaration whose value is a CWMP namespace.
Bindings FindBindings(std::string_view body, const std::vector<std::size_t>* xmlnsPlaces) {
    Bindings found;
    ForEachPlace(body, kXmlns, xmlnsPlaces, [&](std::size_t at) {
        std::size_t next = at + kXmlns.size();
        std::string_view prefix;
        if (next < body.size() && body[next] == ':') {
            std::size_t end = next + 1;
            while (end < body.size() && !EndsName(body[end]) && body[end] != '=') ++end;
            prefix = body.substr(next + 1, end - next - 1);
            next = end;
            if (prefix.empty()) return;
        }
        if (!AttributeValueAfter(body, next).starts_with(kCwmpNamespace)) return;
        if (prefix.empty()) {
            found.defaultIsCwmp = true;
        } else if (std::find(found.prefixes.begin(), found.prefixes.end(), prefix) ==
                       found.prefixes.end() &&
                   found.prefixes.size() < kMaxPrefixes) {
            found.prefixes.emplace_back(prefix);
        }
    });
    return found;
}

// The qualified name of the first element inside the SOAP Body, or empty.
std::string_view FirstBodyElement(std::string_view body) {
    constexpr std::string_view kBody = "Body";
    for (auto at = FindText(body, kBody); at != std::string_view::npos;
         at = FindText(body, kBody, at + kBody.size())) {
        const std::size_t after = at + kBody.size();
        if (at == 0 || after >= body.size() || !EndsName(body[after]) || body[after] == '/') {
            continue;
        }
        // "<Body" or "<prefix:Body": walk back over the prefix to the "<".
        std::size_t start = at;
        if (body[start - 1] == ':') {
            --start;
            while (start > 0 && body[start - 1] != '<' && !EndsName(body[start - 1])) --start;
        }
        if (start == 0 || body[start - 1] != '<') continue;
        std::size_t tag = body.find('>', after);
        // Past comments, instructions and text to the first start tag.
        while (tag != std::string_view::npos) {
            tag = body.find('<', tag);
            if (tag == std::string_view::npos || tag + 1 >= body.size()) return {};
            const char kind = body[tag + 1];
            if (kind != '!' && kind != '?') {
                return kind == '/' ? std::string_view() : NameAt(body, tag + 1);
            }
            tag = body.find('>', tag);
        }
        return {};
    }
    return {};
}

}  // namespace

std::string QualifiedName(std::string_view prefix, std::string_view name) {
    if (prefix.empty()) return std::string(name);
    std::string qualified(prefix);
    qualified += ':';
    qualified += name;
    return qualified;
}

namespace {

// The places of "xmlns" and of "<cwmp:" in the body, when they were found
// already; null members are looked for.
struct KnownPlaces {
    const std::vector<std::size_t>* xmlns = nullptr;
    const std::vector<std::size_t>* cwmpOpen = nullptr;
};

CwmpTags ReadTags(std::string_view body, KnownPlaces known) {
    CwmpTags tags;
    const Bindings bindings = FindBindings(body, known.xmlns);
    std::size_t idAt = std::string_view::npos;
    std::string_view firstPrefix;
    std::size_t firstAt = std::string_view::npos;
    for (const std::string& prefix : bindings.prefixes) {
        const std::string open = "<" + prefix + ":";
        ForEachPlace(body, open, prefix == kAlwaysCwmp ? known.cwmpOpen : nullptr,
                     [&](std::size_t at) {
                         const std::string_view name = NameAt(body, at + open.size());
                         tags.inform |= name == "Inform";
                         tags.transferComplete |= name == "TransferComplete";
                         tags.fault |= name == "Fault";
                         if (name == "ID" && at < idAt) idAt = at;
                         if (name != "ID" && at < firstAt) {
                             firstAt = at;
                             firstPrefix = prefix;
                         }
                     });
    }
    if (idAt != std::string_view::npos) {
        const auto gt = body.find('>', idAt);
        if (gt == std::string_view::npos) {
            tags.id.emplace();
        } else {
            const auto end = body.find('<', gt + 1);
            tags.id.emplace(
                body.substr(gt + 1, end == std::string_view::npos ? end : end - gt - 1));
        }
    }
    if (firstAt != std::string_view::npos) tags.prefix = firstPrefix;

    const std::string_view element = FirstBodyElement(body);
    const auto colon = element.find(':');
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : element.substr(0, colon);
    const std::string_view local =
        colon == std::string_view::npos ? element : element.substr(colon + 1);
    const bool cwmp = prefix.empty() ? bindings.defaultIsCwmp && !local.empty()
                                     : std::find(bindings.prefixes.begin(), bindings.prefixes.end(),
                                                 prefix) != bindings.prefixes.end();
    if (cwmp) {
        tags.method = local;
        tags.prefix = prefix;
        // A default-namespace message has no prefixed tags to be found by.
        tags.inform |= local == "Inform";
        tags.transferComplete |= local == "TransferComplete";
    }
    return tags;
}

}  // namespace

CwmpTags ReadCwmpTags(std::string_view body) { return ReadTags(body, {}); }

void CwmpTagScan::scan(std::string_view soFar) {
    if (tooMany_) return;
    for (auto [found, text] : {std::pair{&xmlns_, kXmlns}, std::pair{&cwmpOpen_, kCwmpOpen}}) {
        for (auto at = FindText(soFar, text, found->next); at != std::string_view::npos;
             at = FindText(soFar, text, at + 1)) {
            if (found->places.size() == kMaxPlaces) {
                // Read as any body is, with nothing kept for it.
                tooMany_ = true;
                xmlns_ = cwmpOpen_ = {};
                return;
            }
            found->places.push_back(at);
        }
        // The first place the text can end in the next piece.
        if (soFar.size() >= text.size()) found->next = soFar.size() - text.size() + 1;
    }
    scanned_ = soFar.size();
}

CwmpTags CwmpTagScan::read(std::string_view body) const {
    if (tooMany_ || body.size() > scanned_) return ReadCwmpTags(body);
    return ReadTags(body, {&xmlns_.places, &cwmpOpen_.places});
}

}  // namespace halyard
