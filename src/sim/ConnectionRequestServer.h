#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "sim/SimOptions.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace halyard {

// The device's connection-request endpoint: a GET on the configured path,
// checked with Digest or Basic credentials (or none). A valid request is
// handed to `onRequest`, whose answer decides between 200, or 204 when so
// configured (a session will start), and 503 (a session is already running).
class ConnectionRequestServer {
  public:
    using Handler = std::function<bool()>;

    ConnectionRequestServer(const SimOptions& options, Handler onRequest);
    ~ConnectionRequestServer();
    ConnectionRequestServer(const ConnectionRequestServer&) = delete;
    ConnectionRequestServer& operator=(const ConnectionRequestServer&) = delete;

    bool start(std::string* error);
    // The credentials requests must carry from now on (the ACS may change them).
    void setCredentials(std::string username, std::string password);
    void stop();
    std::uint16_t port() const { return port_; }

    // Answers one complete request (called from the server's threads).
    int handle(MHD_Connection* connection, const char* url, const char* method);

  private:
    int checkDigest(MHD_Connection* connection, bool* passed);
    int checkBasic(MHD_Connection* connection, bool* passed);
    std::pair<std::string, std::string> credentials() const;

    const SimOptions& options_;
    Handler onRequest_;
    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
    std::string nonceSeed_;
    mutable std::mutex credentialsMutex_;
    std::string username_;
    std::string password_;
};

}  // namespace halyard
