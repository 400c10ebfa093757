#pragma once

#include <curl/curl.h>

#include <atomic>
#include <functional>

namespace halyard {

// Runs libcurl transfers on the calling thread so that another thread can
// abort them at once: abort() wakes the wait for network events instead of
// leaving the transfer to notice on its next progress tick.
class CurlSession {
  public:
    // `stopRequested` is asked between network events and from the progress
    // callback; true ends the running transfer (an ObserverLink cleared by Stop).
    explicit CurlSession(std::function<bool()> stopRequested = {});
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // Runs one transfer of `easy` to its end. CURLE_ABORTED_BY_CALLBACK after Stop.
    CURLcode perform(CURL* easy);
    // From any thread; every later perform() ends at once too.
    void abort();
    bool stopped() const;

    // The options every transfer of this program shares: only http and https,
    // no redirects, connect limit 30 s, whole transfer 60 s, the agent name,
    // and the progress callback that notices Stop.
    void applyCommonOptions(CURL* easy);

  private:
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CURLM* multi_ = nullptr;
    std::atomic<bool> aborted_{false};
    std::function<bool()> stopRequested_;
};

// libcurl's global set-up, done once before the first handle.
void EnsureCurlInitialised();

}  // namespace halyard
