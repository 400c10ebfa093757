/*
 * Plays a CPE over libcurl. It keeps one easy handle per device for every request, so connections
 * and Digest state carry over. Each verb method calls startRequest to clear the previous request's
 * options and then sets its own method and body. perform() then adds headers, authorization,
 * callbacks and a timeout, runs the transfer, gathers the status line, lowercase headers and body
 * into a WireReply, and counts newly opened connections. Free helpers build Basic Authorization
 * values and CPE SOAP envelopes.
 */
#include "ScriptedDevice.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace halyard::test {

namespace {

std::string Lower(std::string text) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strips trailing CR, LF and spaces, but only spaces at the front.
std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    std::size_t begin = 0;
    while (begin < text.size() && text[begin] == ' ') ++begin;
    return text.substr(begin);
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<WireReply*>(user)->body.append(data, size * count);
    // Returning the full size tells curl that every byte was taken; any other value would abort
    // the transfer.
    return size * count;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* reply = static_cast<WireReply*>(user);
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after 100 Continue, say) starts the headers anew.
        reply->statusLine = Trim(line);
        reply->headers.clear();
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
        // Names are lowercased, which is why header() takes a lowercase name.
        reply->headers.emplace(Lower(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return size * count;
}

struct ChunkSource {
    const std::string* body;
    std::size_t offset = 0;
};

std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* source = static_cast<ChunkSource*>(user);
    // Small pieces so that the body really travels in several chunks.
    const std::size_t n =
        std::min({size * count, source->body->size() - source->offset, std::size_t{1000}});
    std::memcpy(buffer, source->body->data() + source->offset, n);
    source->offset += n;
    return n;
}

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

std::string WireReply::header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    // An absent header yields an empty string, the same as a header sent with no value.
    return it == headers.end() ? std::string() : it->second;
}

ScriptedDevice::ScriptedDevice(std::string url) : url_(std::move(url)) {
    // A function-local static, so curl_global_init runs once, on the first device, and C++ makes
    // that initialisation thread-safe.
    static GlobalInit init;
    curl_ = curl_easy_init();
}

ScriptedDevice::~ScriptedDevice() { curl_easy_cleanup(curl_); }

void ScriptedDevice::setDigestCredentials(const std::string& username,
                                          const std::string& password) {
    digestUsername_ = username;
    digestPassword_ = password;
}

WireReply ScriptedDevice::perform(std::vector<std::string> headers) {
    WireReply reply;
    // The stored authorization goes after the caller's headers.
    if (!authorization_.empty()) headers.push_back("Authorization: " + authorization_);
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, list);
    // The Digest options are set only once credentials exist, and they stay in the handle because
    // startRequest does not reset the handle in that case.
    if (digestUsername_) {
        curl_easy_setopt(curl_, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_DIGEST));
        curl_easy_setopt(curl_, CURLOPT_USERNAME, digestUsername_->c_str());
        curl_easy_setopt(curl_, CURLOPT_PASSWORD, digestPassword_.c_str());
    }
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &reply);
    // Generous: a 32 MiB body under ThreadSanitizer on a busy machine takes
    // far longer than it should anywhere else.
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 180L);
    // "*" bypasses any proxy taken from the environment, so requests go straight to loopback.
    curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
    const CURLcode result = curl_easy_perform(curl_);
    curl_slist_free_all(list);
    reply.failed = result != CURLE_OK;
    // The status stays 0 when no response arrived.
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.status);
    long opened = 0;
    // NUM_CONNECTS counts connections this transfer had to open, which is 0 when it reused one, so
    // connections_ totals the new connections.
    curl_easy_getinfo(curl_, CURLINFO_NUM_CONNECTS, &opened);
    connections_ += opened;
    return reply;
}

// curl_easy_reset would also forget the Digest nonce, and a device that
// forgets it probes each message without credentials and sends it again after
// the answer: after the session's closing 204 that second copy meets a closed
// port. A device keeps its nonce through a session, so only the options one
// request sets are cleared.
void ScriptedDevice::startRequest() {
    if (!digestUsername_) {
        curl_easy_reset(curl_);
        return;
    }
    // Undoes what post, postChunked and custom may have set. A size of -1 means unset, and HTTPGET
    // makes GET the default method again.
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(curl_, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
}

WireReply ScriptedDevice::post(const std::string& body, std::vector<std::string> extraHeaders) {
    startRequest();
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    // curl does not copy POSTFIELDS, so `body` must live until perform returns, which it does
    // here.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    extraHeaders.push_back("Content-Type: text/xml; charset=utf-8");
    // curl leaves out a header given with nothing after its colon, so no SOAPAction header is
    // sent.
    extraHeaders.push_back("SOAPAction:");
    return perform(std::move(extraHeaders));
}

WireReply ScriptedDevice::postChunked(const std::string& body) {
    startRequest();
    // `source` lives on this stack frame, which is enough because perform finishes before it
    // returns. With a read function and no size, the Transfer-Encoding header makes curl send
    // chunks.
    ChunkSource source{&body};
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &OnRead);
    curl_easy_setopt(curl_, CURLOPT_READDATA, &source);
    return perform({"Transfer-Encoding: chunked", "Content-Type: text/xml; charset=utf-8"});
}

WireReply ScriptedDevice::get() {
    startRequest();
    curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    return perform({});
}

WireReply ScriptedDevice::custom(const std::string& method) {
    startRequest();
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
    return perform({});
}

// Standard Base64 with '=' padding, three bytes to four characters: "a:b" gives "Basic YTpi", and
// an empty input gives just "Basic ".
std::string BasicAuthorization(const std::string& userColonPassword) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "Basic ";
    const auto& in = userColonPassword;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        unsigned n = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) n |= static_cast<unsigned char>(in[i + 1]) << 8;
        if (i + 2 < in.size()) n |= static_cast<unsigned char>(in[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < in.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::string CpeEnvelope(const std::string& id, const std::string& body) {
    // The id goes into a cwmp:ID header marked mustUnderstand in the cwmp-1-0 namespace. The body
    // is inserted verbatim, without escaping.
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\"><soap:Header><cwmp:ID "
           "soap:mustUnderstand=\"1\">" +
           id + "</cwmp:ID></soap:Header><soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

}  // namespace halyard::test
