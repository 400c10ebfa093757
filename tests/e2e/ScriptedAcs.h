#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace halyard::test {

// One HTTP request the ACS received, as it came off the wire.
struct RecordedRequest {
    std::string method;
    std::string url;
    std::string body;
    std::string authorization;
    std::string contentType;
    std::string transferEncoding;
    std::string connection;
    std::uint16_t clientPort = 0;
    std::chrono::steady_clock::time_point arrived;
};

// A small ACS for the simulator's tests: it answers an Inform, a
// TransferComplete and a GetRPCMethods by itself, answers every other POST
// with the next scripted envelope (a scripted 204 ends the session early) and
// 204 when the script is used up. It also serves files for Download and takes
// PUTs for Upload, and records everything it was sent.
class ScriptedAcs {
  public:
    ScriptedAcs();
    ~ScriptedAcs();

    bool start();
    std::uint16_t port() const { return port_; }
    std::string url(const std::string& path = "/acs") const;

    // Envelopes the ACS sends, in order; "" stands for a 204 that ends a session.
    void script(std::vector<std::string> replies);
    void requireBasic(std::string user, std::string password);
    void serveFile(const std::string& path, std::string content);
    // The next `count` POSTs are recorded and answered with an empty `status`
    // instead; status 0 closes the connection without an answer.
    void failNextPosts(std::size_t count, unsigned status);
    // What the device's own GetRPCMethods gets: `bodyElement` in an envelope
    // echoing its cwmp:ID, with this status. By default a GetRPCMethodsResponse
    // listing Inform, TransferComplete and GetRPCMethods, with 200.
    void answerGetRpcMethods(std::string bodyElement, unsigned status = 200);

    std::vector<RecordedRequest> posts() const;
    std::vector<RecordedRequest> informs() const;
    std::string uploaded(const std::string& path) const;
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool waitForPosts(std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Waits until the script is used up and a session has been closed with 204.
    bool waitForClosedSessions(std::size_t count,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    int handle(MHD_Connection* connection, const std::string& url, const std::string& method,
               std::string& body);

  private:
    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<std::string> script_;
    std::string basicUser_;
    std::string basicPassword_;
    std::map<std::string, std::string> files_;
    std::map<std::string, std::string> uploads_;
    std::size_t failures_ = 0;
    unsigned failureStatus_ = 0;
    std::string rpcMethodsBody_;
    unsigned rpcMethodsStatus_ = 200;
    std::vector<RecordedRequest> posts_;
    std::size_t closedSessions_ = 0;
};

// The envelope Halyard sends, with `body` inside and `id` as its cwmp:ID.
std::string AcsEnvelope(const std::string& id, const std::string& body);

// The text between the first <tag> and the following "<" in `text`.
std::string TextOf(const std::string& text, const std::string& tag);

// A GET with libcurl; `authMask` is a CURLAUTH_* mask (0: no credentials).
long HttpGet(const std::string& url, const std::string& user, const std::string& password,
             unsigned long authMask);

}  // namespace halyard::test

namespace halyard::test {

// Every text between <tag> and the next "<", in order.
std::vector<std::string> AllTextsOf(const std::string& text, const std::string& tag);

// Halyard's request envelopes, byte for byte as it sends them.
std::string GetNamesRequest(const std::string& path, const std::string& nextLevel = "0");
std::string GetValuesRequest(const std::string& path);
// One GetParameterValues that asks for all these names, in this order.
std::string GetValuesByNamesRequest(const std::vector<std::string>& names,
                                    const std::string& id = "acs:GetValues");
std::string SetRequest(const std::string& name, const std::string& type, const std::string& value,
                       const std::string& id = "acs:SetParameter");

}  // namespace halyard::test
