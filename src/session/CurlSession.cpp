/*
 * Runs one libcurl easy handle at a time through a private multi handle, driven and polled on the
 * calling thread. stopped() combines the atomic flag that abort() sets with the optional stop
 * callback. perform() checks it before adding the handle, on every loop round, and through
 * onProgress, which applyCommonOptions installs. abort() also wakes curl_multi_poll, so a waiting
 * transfer ends within one loop round rather than after the one-second poll limit.
 */
#include "session/CurlSession.h"

#include <mutex>

namespace halyard {

void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlSession::CurlSession(std::function<bool()> stopRequested)
    : stopRequested_(std::move(stopRequested)) {
    EnsureCurlInitialised();
    // May stay null; perform() then returns CURLE_OUT_OF_MEMORY without touching the easy handle.
    multi_ = curl_multi_init();
}

CurlSession::~CurlSession() {
    if (multi_) curl_multi_cleanup(multi_);
}

bool CurlSession::stopped() const {
    return aborted_.load() || (stopRequested_ && stopRequested_());
}

void CurlSession::abort() {
    aborted_.store(true);
    if (multi_) curl_multi_wakeup(multi_);
}

int CurlSession::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<CurlSession*>(self)->stopped() ? 1 : 0;
}

void CurlSession::applyCommonOptions(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Halyard");
    // Without this libcurl never calls the progress callback, and Stop would only be seen between
    // poll rounds.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlSession::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
}

CURLcode CurlSession::perform(CURL* easy) {
    if (!multi_) return CURLE_OUT_OF_MEMORY;
    if (stopped()) return CURLE_ABORTED_BY_CALLBACK;
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    // Starts as aborted, so a break on stopped() reports the abort.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        if (stopped()) break;
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            // Stays GOT_NOTHING unless a DONE message for this very handle is found.
            result = CURLE_GOT_NOTHING;
            int queued = 0;
            // Drains every queued message; only the one for `easy` sets the result.
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                }
            }
            break;
        }
        // abort() interrupts this wait through curl_multi_wakeup.
        if (curl_multi_poll(multi_, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    // Runs on every path after a successful add, so the caller may reuse or clean up `easy`.
    curl_multi_remove_handle(multi_, easy);
    return result;
}

}  // namespace halyard
