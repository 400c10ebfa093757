/*
 * Implements the ACS side of HTTP authentication, the mapping of the stored scheme text and of
 * literal host addresses, and the watch on a device's refusals. check() looks at the Authorization
 * header and hands it to checkBasic or checkDigest according to the scheme the object was built
 * with. For Digest, challenge() adds a fresh nonce to nonces_ and makes opaque_ on first use;
 * checkDigest later looks that nonce up, compares opaque_ and raises the nonce's lastCount. A
 * verdict with stale set asks the caller for challenge(now, true). RefusalWatch keeps its own
 * count and deadline for a single device address.
 */
#include "session/AcsAuthentication.h"

#include <arpa/inet.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

#include "util/AsciiCase.h"
#include "util/Base64.h"

namespace halyard {

namespace {

constexpr const char* kTooShort = "Fault: Authorization header too short.";
constexpr const char* kFailed = "Fault: Authorization failed.";

// Writes two lower-case digits per byte, high nibble first: 0xA7 gives "a7", so 16 bytes give 32
// characters.
std::string Hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0f];
    }
    return text;
}

// Requests are clamped to the 32-byte buffer, so RandomHex(16) gives 32 hex digits and
// RandomHex(40) gives 64. When gnutls_rnd fails it throws rather than returning digits of an
// unfilled buffer.
std::string RandomHex(std::size_t bytes) {
    std::array<unsigned char, 32> buffer{};
    bytes = std::min(bytes, buffer.size());
    if (gnutls_rnd(GNUTLS_RND_NONCE, buffer.data(), bytes) != 0) {
        throw std::runtime_error("no random bytes for a nonce");
    }
    return Hex(buffer.data(), bytes);
}

// Yields 32 lower-case hex digits, which is why checkDigest folds the device's response to lower
// case before comparing.
std::string Md5Hex(const std::string& text) {
    std::array<unsigned char, 16> digest{};
    if (gnutls_hash_fast(GNUTLS_DIG_MD5, text.data(), text.size(), digest.data()) != 0) {
        throw std::runtime_error("MD5 is not available");
    }
    return Hex(digest.data(), digest.size());
}

// Compares without stopping at the first difference, so the time taken tells
// a guesser nothing of how much of a response was right.
bool SameText(const std::string& a, const std::string& b) {
    // Only a difference in length returns early, so timing can show the length but not the
    // content.
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return differ == 0;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The parameters of a Digest credentials header ("Digest name=value, ..."),
// names folded to lower case, quoted values unescaped; nullopt when the text
// does not parse or names one parameter twice.
std::optional<std::map<std::string, std::string>> DigestParameters(std::string_view text) {
    // Example: `username="dev", nc=00000001` gives {nc: 00000001, username: dev}, and a quoted
    // "a\"b" gives a"b. Names are folded to lower case, but values keep their case.
    std::map<std::string, std::string> parameters;
    std::size_t at = 0;
    const auto skipSpace = [&] {
        while (at < text.size() && IsSpace(text[at])) ++at;
    };
    while (true) {
        skipSpace();
        // Runs of commas and spaces are skipped, so "a=1,,b=2" and a trailing comma both parse.
        while (at < text.size() && text[at] == ',') {
            ++at;
            skipSpace();
        }
        if (at >= text.size()) break;
        const std::size_t nameStart = at;
        while (at < text.size() && text[at] != '=' && text[at] != ',' && !IsSpace(text[at])) ++at;
        std::string name = FoldAsciiCase(text.substr(nameStart, at - nameStart));
        skipSpace();
        // A name with no '=' after it, such as a bare "username", makes the whole header
        // unparsable.
        if (name.empty() || at >= text.size() || text[at] != '=') return std::nullopt;
        ++at;
        skipSpace();
        std::string value;
        if (at < text.size() && text[at] == '"') {
            ++at;
            bool closed = false;
            while (at < text.size()) {
                const char c = text[at++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && at < text.size()) {
                    value += text[at++];
                    continue;
                }
                value += c;
            }
            if (!closed) return std::nullopt;
        } else {
            const std::size_t valueStart = at;
            while (at < text.size() && text[at] != ',' && !IsSpace(text[at])) ++at;
            value = std::string(text.substr(valueStart, at - valueStart));
        }
        // A repeated name, such as two nonce parameters, rejects the header instead of keeping
        // either value.
        if (!parameters.emplace(std::move(name), std::move(value)).second) return std::nullopt;
        skipSpace();
        // Parameters must be separated by commas: "a=1 b=2" fails here at the 'b'.
        if (at < text.size() && text[at] != ',') return std::nullopt;
    }
    return parameters;
}

// The path a Digest uri names: the request target, or an absolute URL's path,
// without its query.
std::string_view UriPath(std::string_view uri) {
    if (const auto scheme = uri.find("://"); scheme != std::string_view::npos) {
        const auto slash = uri.find('/', scheme + 3);
        uri = slash == std::string_view::npos ? std::string_view("/") : uri.substr(slash);
    }
    return uri.substr(0, uri.find('?'));
}

// Eight hexadecimal digits, as the nonce count is written.
std::optional<std::uint32_t> NonceCount(const std::string& text) {
    // Example: "0000000a" gives 10, and "1" or "0000000g" gives nullopt. Eight hex digits reach at
    // most 0xffffffff, so the count cannot overflow.
    if (text.size() != 8) return std::nullopt;
    std::uint32_t count = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        count = count * 16 + static_cast<std::uint32_t>(digit);
    }
    return count;
}

}  // namespace

std::string LiteralAddress(std::string_view host) {
    // Brackets are stripped only when something lies between them, so "[]" stays as it is and
    // fails both parses.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string text(host);
    char canonical[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return inet_ntop(AF_INET, &v4, canonical, sizeof canonical) ? canonical : "";
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            return inet_ntop(AF_INET, &v6.s6_addr[12], canonical, sizeof canonical) ? canonical
                                                                                    : "";
        }
        return inet_ntop(AF_INET6, &v6, canonical, sizeof canonical) ? canonical : "";
    }
    return {};
}

std::optional<AcsAuthScheme> ParseAcsAuthentication(std::string_view stored) {
    const std::string folded = FoldAsciiCase(stored);
    // Letter case is ignored: "" and "BASIC" give Basic, "Digest" gives Digest, and "ntlm" gives
    // nullopt.
    if (folded.empty() || folded == kAcsAuthBasic) return AcsAuthScheme::Basic;
    if (folded == kAcsAuthDigest) return AcsAuthScheme::Digest;
    return std::nullopt;
}

const char* AcsAuthenticationText(AcsAuthScheme scheme) {
    return scheme == AcsAuthScheme::Digest ? kAcsAuthDigest : kAcsAuthBasic;
}

AcsAuthentication::AcsAuthentication(AcsAuthScheme scheme, std::string username,
                                     std::string password)
    : scheme_(scheme), username_(std::move(username)), password_(std::move(password)) {}

AcsAuthentication::Verdict AcsAuthentication::check(const HttpRequest& request,
                                                    Clock::time_point now) {
    const std::string& header = request.authorization;
    // A header under six characters cannot hold either scheme word. The refusal leaves
    // wrongCredentials false, so it does not count as a wrong guess.
    if (header.size() < 6) return {false, false, false, kTooShort};
    if (scheme_ == AcsAuthScheme::Basic) return checkBasic(header);
    return checkDigest(request, now);
}

AcsAuthentication::Verdict AcsAuthentication::checkBasic(const std::string& header) const {
    if (FoldAsciiCase(std::string_view(header).substr(0, 5)) != "basic") {
        return {false, false, false,
                "Fault: Authorization header does not start with type 'basic'!"};
    }
    // Decoding starts at offset 6, past "basic" and one separator character. Without a colon, the
    // whole decoded text serves as both user name and password.
    const std::optional<std::string> decoded = DecodeBase64(std::string_view(header).substr(6));
    // Undecodable or empty credentials count as wrong, but they carry no fault text.
    if (!decoded || decoded->empty()) return {false, true, false, {}};
    const auto colon = decoded->find(':');
    const std::string username = decoded->substr(0, colon);
    const std::string password = colon == std::string::npos ? *decoded : decoded->substr(colon + 1);
    // The user name ignores letter case as it always has; the password is a
    // secret and must match exactly.
    if (FoldAsciiCase(username) != FoldAsciiCase(username_) || password != password_) {
        return {false, true, false, kFailed};
    }
    return {true, false, false, {}};
}

AcsAuthentication::Verdict AcsAuthentication::checkDigest(const HttpRequest& request,
                                                          Clock::time_point now) {
    const std::string& header = request.authorization;
    // The scheme word must be followed by a space or tab, so "digestX" is treated as the wrong
    // scheme rather than as wrong credentials.
    if (header.size() < 7 || FoldAsciiCase(std::string_view(header).substr(0, 6)) != "digest" ||
        !IsSpace(header[6])) {
        return {false, false, false,
                "Fault: Authorization header does not start with type 'digest'!"};
    }
    // Every later refusal in this method is this one verdict, which is counted as wrong
    // credentials.
    const Verdict refused{false, true, false, kFailed};
    const auto parameters = DigestParameters(std::string_view(header).substr(7));
    if (!parameters) return refused;
    const auto get = [&](const char* name) -> std::string {
        const auto it = parameters->find(name);
        return it == parameters->end() ? std::string() : it->second;
    };
    const std::string username = get("username");
    const std::string nonce = get("nonce");
    const std::string uri = get("uri");
    const std::string cnonce = get("cnonce");
    const std::string nc = get("nc");
    const std::string algorithm = get("algorithm");
    const auto count = NonceCount(nc);
    // realm and qop are required, and so are a nonce, a cnonce and a well-formed nc. algorithm may
    // be absent, and opaque is checked only when sent. The uri must name the request's path once
    // host and query are dropped.
    if (get("realm") != kRealm || FoldAsciiCase(get("qop")) != "auth" || nonce.empty() ||
        cnonce.empty() || !count || (!algorithm.empty() && FoldAsciiCase(algorithm) != "md5") ||
        (parameters->contains("opaque") && get("opaque") != opaque_) ||
        UriPath(uri) != UriPath(request.path)) {
        return refused;
    }
    if (FoldAsciiCase(username) != FoldAsciiCase(username_)) return refused;
    // The device's own spelling of the user name is what it hashed.
    const std::string ha1 = Md5Hex(username + ":" + kRealm + ":" + password_);
    const std::string ha2 = Md5Hex(request.method + ":" + uri);
    const std::string expected =
        Md5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
    // The response is compared before the nonce's freshness, so only a correct answer can come out
    // stale; a wrong one is refused whatever its nonce.
    if (!SameText(FoldAsciiCase(get("response")), expected)) return refused;
    // The right answer; it counts only on a nonce of this run, young enough,
    // with a count above any it came with before.
    const auto it = std::find_if(nonces_.begin(), nonces_.end(),
                                 [&](const Nonce& issued) { return issued.value == nonce; });
    // The nonce may be unknown (from another run or evicted), older than kNonceLifetime, or carry
    // a count not above the last accepted one. For example, after nc=00000001 was accepted, the
    // same count again is stale.
    if (it == nonces_.end() || now - it->issued > kNonceLifetime || *count <= it->lastCount) {
        return {false, false, true, {}};
    }
    // Raising lastCount here is what stops the same nc from being accepted twice.
    it->lastCount = *count;
    return {true, false, false, {}};
}

HttpReply AcsAuthentication::challenge(Clock::time_point now, bool stale) {
    HttpReply reply;
    reply.status = 401;
    reply.reason = "Authentication Required";
    if (scheme_ == AcsAuthScheme::Basic) {
        reply.headers = {{"WWW-Authenticate", std::string("Basic realm=\"") + kRealm + "\""}};
        return reply;
    }
    // A single opaque value serves every challenge this object makes.
    if (opaque_.empty()) opaque_ = RandomHex(16);
    // Dropping the oldest before adding keeps at most kNoncesKept nonces; the 65th challenge
    // forgets the first nonce.
    if (nonces_.size() >= kNoncesKept) nonces_.erase(nonces_.begin());
    nonces_.push_back({RandomHex(16), now, 0});
    reply.headers = {{"WWW-Authenticate", std::string("Digest realm=\"") + kRealm +
                                              "\", qop=\"auth\", nonce=\"" + nonces_.back().value +
                                              "\", opaque=\"" + opaque_ + "\", algorithm=MD5" +
                                              (stale ? ", stale=true" : "")}};
    return reply;
}

void RefusalWatch::requestFrom(const std::string& address) {
    // The device has come back, so a pending deadline from closedAfterRefusal no longer applies.
    if (!device_.empty() && address == device_) deadline_.reset();
}

bool RefusalWatch::refused(const std::string& address) {
    // The counter rises only for the device's address, because the comparisons short-circuit. The
    // third refusal (kMostRefusals) and every later one return true.
    return !device_.empty() && address == device_ && ++refusals_ >= kMostRefusals;
}

void RefusalWatch::closedAfterRefusal(const std::string& address, Clock::time_point now) {
    // A deadline is set only after at least one refusal and only if none is pending, so repeated
    // closes do not push it later: a close at t gives t + 10 s.
    if (!device_.empty() && address == device_ && refusals_ > 0 && !deadline_) {
        deadline_ = now + kComeBackWithin;
    }
}

}  // namespace halyard
