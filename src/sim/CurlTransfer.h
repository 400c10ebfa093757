#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <string>

namespace halyard {

// What every HTTP exchange of the device sets: http and https only, no
// signals, 10 s to connect and 300 s in all, an abort as soon as `stopping`
// turns true, and any-scheme authentication when credentials are given.
// `stopping` must outlive the handle's transfers.
void SetDeviceTransferOptions(CURL* curl, const std::string& url, const std::string& username,
                              const std::string& password, const std::atomic<bool>& stopping);

// A request body libcurl reads from memory.
struct CurlBodySource {
    const std::string* data;
    std::size_t offset = 0;
};

// Makes libcurl read the body from `source`, and rewind it when an
// authentication round trip sends the body again.
void SetCurlBodySource(CURL* curl, CurlBodySource& source);

}  // namespace halyard
