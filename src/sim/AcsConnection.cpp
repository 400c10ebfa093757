#include "sim/AcsConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace halyard {

namespace {

// Bounds what a misbehaving ACS can make the device hold for one reply.
constexpr std::size_t kMaxReplyBytes = 32u * 1024 * 1024;

struct Sink {
    std::string* data;
};

size_t WriteReply(char* ptr, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    std::size_t bytes = size * count;
    if (sink->data->size() + bytes > kMaxReplyBytes) return 0;
    sink->data->append(ptr, bytes);
    return bytes;
}

struct Source {
    const std::string* data;
    std::size_t offset = 0;
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto* source = static_cast<Source*>(user);
    std::size_t bytes = std::min(size * count, source->data->size() - source->offset);
    std::memcpy(buffer, source->data->data() + source->offset, bytes);
    source->offset += bytes;
    return bytes;
}

// An authentication round trip makes libcurl send the body again.
int SeekBody(void* user, curl_off_t offset, int origin) {
    auto* source = static_cast<Source*>(user);
    if (origin != SEEK_SET || offset < 0 ||
        static_cast<std::size_t>(offset) > source->data->size()) {
        return CURL_SEEKFUNC_CANTSEEK;
    }
    source->offset = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

int AbortWhenStopping(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

AcsConnection::AcsConnection(const SimOptions& options, const std::atomic<bool>& stopping)
    : options_(options), stopping_(stopping), curl_(curl_easy_init()) {
    if (!curl_) return;
    curl_easy_setopt(curl_, CURLOPT_URL, options_.acsUrl.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 300L);
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &AbortWhenStopping);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, &stopping_);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &WriteReply);
    if (!options_.acsUsername.empty() || !options_.acsPassword.empty()) {
        curl_easy_setopt(curl_, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        curl_easy_setopt(curl_, CURLOPT_USERNAME, options_.acsUsername.c_str());
        curl_easy_setopt(curl_, CURLOPT_PASSWORD, options_.acsPassword.c_str());
    }
    if (options_.noKeepAlive) {
        curl_easy_setopt(curl_, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 1L);
    }
}

AcsConnection::~AcsConnection() {
    if (curl_) curl_easy_cleanup(curl_);
}

bool AcsConnection::post(const std::string& body, Reply& reply, std::string* error) {
    reply = Reply{};
    if (!curl_) {
        if (error) *error = "libcurl could not be initialised";
        return false;
    }
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Expect:");
    if (body.empty()) {
        headers = curl_slist_append(headers, "Content-Type:");
    } else {
        headers = curl_slist_append(headers, "Content-Type: text/xml; charset=\"utf-8\"");
        headers = curl_slist_append(headers, "SOAPAction;");
    }
    if (options_.noKeepAlive) headers = curl_slist_append(headers, "Connection: close");
    Source source{&body};
    bool chunked = options_.chunked && !body.empty();
    if (chunked) headers = curl_slist_append(headers, "Transfer-Encoding: chunked");
    std::unique_ptr<curl_slist, SlistDeleter> headerList(headers);

    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    if (chunked) {
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
        curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &ReadBody);
        curl_easy_setopt(curl_, CURLOPT_READDATA, &source);
        curl_easy_setopt(curl_, CURLOPT_SEEKFUNCTION, &SeekBody);
        curl_easy_setopt(curl_, CURLOPT_SEEKDATA, &source);
    } else {
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    }
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headerList.get());
    Sink sink{&reply.body};
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &sink);

    CURLcode code = curl_easy_perform(curl_);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
    if (code != CURLE_OK) {
        if (error) *error = std::string("POST to the ACS failed: ") + curl_easy_strerror(code);
        return false;
    }
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.status);
    return true;
}

}  // namespace halyard
