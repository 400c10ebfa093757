#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "session/CurlSession.h"
#include "session/PublicAddressLookup.h"
#include "session/RunResult.h"
#include "session/SessionLogs.h"
#include "session/SessionObserver.h"
#include "session/StatusText.h"

namespace halyard {

// The device settings a connection request needs.
struct ConnectionRequestSettings {
    std::string cpePort, cpePath, cpeProxy, cpeAddress, cpeUsername, cpePassword;
    // The what-is-my-address service, asked when cpeAddress is empty; "" means
    // kDefaultPublicAddressUrl.
    std::string publicAddressUrl;
};

// The connection request: an HTTP/1.0 GET to the CPE, optionally through a
// proxy, answering 401 and 407 challenges (Basic or Digest) with credentials
// the operator types. Neither the looked-up address nor typed credentials are
// kept anywhere.
class ConnectionRequester {
  public:
    ConnectionRequester(ConnectionRequestSettings settings, ObserverLink& waitDialog,
                        SessionLogs& logs);
    ~ConnectionRequester();
    ConnectionRequester(const ConnectionRequester&) = delete;
    ConnectionRequester& operator=(const ConnectionRequester&) = delete;

    // Runs the whole request on the calling thread. On status 200 or 204 logs
    // "Connection established.", calls handOver() and returns true. Otherwise,
    // unless Stop came first, closes the wait dialog, shows "Error: " + the
    // status text, logs "Connection failed, " + text + "." and returns false.
    // After Stop nothing more is shown or logged.
    bool run(const std::function<void()>& handOver);
    // Stop, from any thread: a running transfer ends at once.
    void abort();
    int lastStatus() const { return lastStatus_; }
    // Why the request failed, as the operator is told after "Error: ".
    std::string failureText() const;
    // How it failed, from what libcurl reported: None when it was accepted,
    // when an HTTP status or a missing address tells why, or when a proxy
    // stood between (its failures are not the device's).
    ConnectionProblem problem() const;
    // Where the request went ("192.0.2.1:7547"); empty before it is known.
    const std::string& address() const { return address_; }

  private:
    using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
    using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

    bool stopped() const;
    void log(const std::string& message);
    EasyHandle openRequest(const std::string& url);
    void attempt(CURL* easy, const std::string& host);
    std::optional<Credentials> promptForCredentials(CURL* easy, const std::string& host);
    bool outcome(const std::function<void()>& handOver);

    ConnectionRequestSettings settings_;
    ObserverLink& waitDialog_;
    SessionLogs& logs_;
    CurlSession session_;
    HeaderList headers_{nullptr, curl_slist_free_all};  // outlives the request's handle
    int lastStatus_ = 0;
    CURLcode transferCode_ = CURLE_OK;  // of the last transfer
    std::string address_;
    std::string failure_;             // a failure before any request; else the status tells
    bool serverCredentials_ = false;  // the handle carries server credentials
    bool basicOffered_ = false;       // a response challenged for Basic alone
    bool basicNoted_ = false;         // the log has said the password went in Basic form
};

}  // namespace halyard
