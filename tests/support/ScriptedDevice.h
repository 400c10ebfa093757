#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../support/WaitFor.h"

typedef void CURL;

namespace halyard::test {

// What the device saw of one reply.
struct WireReply {
    long status = 0;
    std::string statusLine;                           // e.g. "HTTP/1.1 200 OK"
    std::multimap<std::string, std::string> headers;  // names lower-cased
    std::string body;
    bool failed = false;  // transport error (connection closed, refused)

    std::string header(const std::string& lowerName) const;
    bool hasHeader(const std::string& lowerName) const { return headers.count(lowerName) > 0; }
};

// A small CPE stand-in: one libcurl handle, so consecutive requests reuse one
// keep-alive connection as a device's CWMP session does.
class ScriptedDevice {
  public:
    explicit ScriptedDevice(std::string url);
    ~ScriptedDevice();
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    // Raw Authorization header value to send from now on ("" sends none).
    void setAuthorization(std::string value) { authorization_ = std::move(value); }
    void setUrl(std::string url) { url_ = std::move(url); }
    // Answers Digest challenges only, as libcurl computes them.
    void setDigestCredentials(const std::string& username, const std::string& password);

    WireReply post(const std::string& body, std::vector<std::string> extraHeaders = {});
    // Sends the body with chunked transfer encoding.
    WireReply postChunked(const std::string& body);
    WireReply get();
    WireReply custom(const std::string& method);
    // TCP connections libcurl opened for this device so far.
    long connectionsOpened() const { return connections_; }

  private:
    void startRequest();
    WireReply perform(std::vector<std::string> headers);

    CURL* curl_;
    std::string url_;
    std::string authorization_;
    std::optional<std::string> digestUsername_;
    std::string digestPassword_;
    long connections_ = 0;
};

// A SOAP envelope as a device posts it: the cwmp:ID header, then the body.
std::string CpeEnvelope(const std::string& id, const std::string& body);

// "Authorization: Basic base64(user:password)" value.
std::string BasicAuthorization(const std::string& userColonPassword);

}  // namespace halyard::test
