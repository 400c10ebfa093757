/*
 * Sends a simulated device's CWMP POSTs through one libcurl easy handle. The constructor sets the
 * per-session options once: URL and credentials, auth scheme, CA file or no verification, cookies,
 * the reply callback and connection reuse. post adds per-request headers and the body, runs the
 * transfer and reads the status. Reply bytes accumulate through WriteReply, capped at 32 MiB.
 */
#include "sim/AcsConnection.h"

#include <curl/curl.h>

#include <memory>

#include "sim/CurlTransfer.h"

namespace halyard {

namespace {

// Bounds what a misbehaving ACS can make the device hold for one reply.
constexpr std::size_t kMaxReplyBytes = 32u * 1024 * 1024;

struct Sink {
    std::string* data;
};

// Returning fewer bytes than offered makes libcurl abort the transfer with a write error, so post
// fails. Example: with 32 MiB already held, one more byte aborts.
size_t WriteReply(char* ptr, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    std::size_t bytes = size * count;
    if (sink->data->size() + bytes > kMaxReplyBytes) return 0;
    sink->data->append(ptr, bytes);
    return bytes;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

AcsConnection::AcsConnection(const SimOptions& options, const std::string& acsUrl,
                             const std::atomic<bool>& stopping)
    : options_(options), stopping_(stopping), curl_(curl_easy_init()) {
    // If curl_easy_init failed the handle stays null, and post reports that on every call.
    if (!curl_) return;
    SetDeviceTransferOptions(curl_, acsUrl, options_.acsUsername, options_.acsPassword, stopping_);
    // With Any, libcurl keeps its default auth choice, and only Digest or Basic are forced.
    if (options_.acsAuth != AcsAuth::Any) {
        curl_easy_setopt(curl_, CURLOPT_HTTPAUTH,
                         static_cast<long>(options_.acsAuth == AcsAuth::Digest ? CURLAUTH_DIGEST
                                                                               : CURLAUTH_BASIC));
    }
    if (!options_.acsCaFile.empty())
        curl_easy_setopt(curl_, CURLOPT_CAINFO, options_.acsCaFile.c_str());
    if (options_.acsInsecure) {
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    // An empty file name turns on libcurl's cookie engine without reading a file. Cookies the ACS
    // sets are then sent on later POSTs through this handle.
    curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &WriteReply);
    if (options_.noKeepAlive) {
        curl_easy_setopt(curl_, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 1L);
    }
}

AcsConnection::~AcsConnection() {
    if (curl_) curl_easy_cleanup(curl_);
}

bool AcsConnection::post(const std::string& body, Reply& reply, std::string* error) {
    // The reply is reset first, so a failed post leaves status 0 and an empty body.
    reply = Reply{};
    if (!curl_) {
        if (error) *error = "libcurl could not be initialised";
        return false;
    }
    curl_slist* headers = nullptr;
    // A header with nothing after the colon removes the one libcurl would add, here Expect:
    // 100-continue and, for the empty POST, Content-Type. "SOAPAction;" sends the header with an
    // empty value.
    headers = curl_slist_append(headers, "Expect:");
    if (body.empty()) {
        headers = curl_slist_append(headers, "Content-Type:");
    } else {
        headers = curl_slist_append(headers, "Content-Type: text/xml; charset=\"utf-8\"");
        headers = curl_slist_append(headers, "SOAPAction;");
    }
    if (options_.noKeepAlive) headers = curl_slist_append(headers, "Connection: close");
    CurlBodySource source{&body};
    bool chunked = options_.chunked && !body.empty();
    if (chunked) headers = curl_slist_append(headers, "Transfer-Encoding: chunked");
    std::unique_ptr<curl_slist, SlistDeleter> headerList(headers);

    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    // A null POSTFIELDS and a size of -1 make libcurl read the body through the source callback
    // and send it chunked.
    if (chunked) {
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
        SetCurlBodySource(curl_, source);
    } else {
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        // libcurl sends from the string's own buffer, so body must stay unchanged until perform
        // returns.
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    }
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headerList.get());
    Sink sink{&reply.body};
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &sink);

    CURLcode code = curl_easy_perform(curl_);
    // The list is detached from the handle before headerList frees it at return, so the handle
    // keeps no pointer to freed memory.
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
    if (code != CURLE_OK) {
        if (error) *error = std::string("POST to the ACS failed: ") + curl_easy_strerror(code);
        return false;
    }
    // The status is read only after a completed transfer, into the long that Reply holds.
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.status);
    return true;
}

}  // namespace halyard
