#pragma once

#include <atomic>
#include <string>

#include "sim/SimOptions.h"

typedef void CURL;
struct curl_slist;

namespace halyard {

// The device's HTTP side of one CWMP session: one libcurl handle, so cookies,
// the authentication the ACS asked for and the connection are kept from POST
// to POST (unless the no-keep-alive quirk asks for a new connection each time).
class AcsConnection {
  public:
    struct Reply {
        long status = 0;
        std::string body;
    };

    // Talks to `acsUrl`, which may differ from the options' own (see
    // CpeSimulator::setAcsUrl).
    AcsConnection(const SimOptions& options, const std::string& acsUrl,
                  const std::atomic<bool>& stopping);
    ~AcsConnection();
    AcsConnection(const AcsConnection&) = delete;
    AcsConnection& operator=(const AcsConnection&) = delete;

    // POSTs `body` (empty: the empty POST). False with `error` set when no
    // HTTP answer came back.
    bool post(const std::string& body, Reply& reply, std::string* error);

  private:
    const SimOptions& options_;
    const std::atomic<bool>& stopping_;
    CURL* curl_ = nullptr;
};

}  // namespace halyard
