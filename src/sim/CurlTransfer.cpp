/*
 * Sets up a libcurl easy handle for the simulator's HTTP exchanges and streams a request body from
 * an in-memory string. The read and seek callbacks share one CurlBodySource through its offset, so
 * the source and its string must stay alive and unchanged until the transfer ends. The progress
 * callback polls the stop flag on each call.
 */
#include "sim/CurlTransfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace halyard {

namespace {

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto* source = static_cast<CurlBodySource*>(user);
    // Copies the smaller of libcurl's buffer (size * count) and what remains after offset. Once
    // offset reaches the end this returns 0, which ends the body.
    std::size_t bytes = std::min(size * count, source->data->size() - source->offset);
    std::memcpy(buffer, source->data->data() + source->offset, bytes);
    source->offset += bytes;
    return bytes;
}

int SeekBody(void* user, curl_off_t offset, int origin) {
    auto* source = static_cast<CurlBodySource*>(user);
    // Only absolute positions from 0 to the body size are accepted. A seek to exactly the size
    // leaves nothing to read.
    if (origin != SEEK_SET || offset < 0 ||
        static_cast<std::size_t>(offset) > source->data->size()) {
        return CURL_SEEKFUNC_CANTSEEK;
    }
    source->offset = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

int AbortWhenStopping(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl abort the transfer.
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

void SetDeviceTransferOptions(CURL* curl, const std::string& url, const std::string& username,
                              const std::string& password, const std::atomic<bool>& stopping) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
    // Without this the progress callback set below is never called, so setting stopping would not
    // abort a transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AbortWhenStopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping);
    if (!username.empty() || !password.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        curl_easy_setopt(curl, CURLOPT_USERNAME, username.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
}

void SetCurlBodySource(CURL* curl, CurlBodySource& source) {
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &SeekBody);
    curl_easy_setopt(curl, CURLOPT_SEEKDATA, &source);
}

}  // namespace halyard
