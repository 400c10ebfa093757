#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cwmp/CwmpTags.h"

namespace halyard {

// A request the listener could not take whole: its body was turned away or
// the peer went before it was complete. The session hears of it to say so.
struct RefusedBody {
    enum class Reason { TooLarge, NoRoom, Cut };
    Reason reason = Reason::Cut;
    std::size_t announced = 0;  // Content-Length; 0 without one
    std::size_t received = 0;   // body bytes that came
    std::size_t limit = 0;      // the largest body the listener takes
};

// What the listener saw of a connection that the session should hear of: the
// peer closed a connection on which its credentials were refused (it may have
// given up); a plain HTTP request came to the HTTPS port.
enum class ConnectionNotice { ClosedAfterRefusal, PlainHttpOnTls };

struct HttpRequest {
    std::uint64_t id = 0;
    std::string method;  // "GET", "POST", ...
    std::string path;    // URL path as received
    bool hasAuthorization = false;
    std::string authorization;  // raw Authorization header value
    std::string remoteAddress;  // inet_ntop form, no port; "" for other families
    // The TCP connection it came on (0: not known), so that the messages of
    // one CWMP session are told from another device's on the same address.
    std::uint64_t connectionId = 0;
    std::string cookie;  // raw Cookie header value, as a device echoes ours
    // On the first request of a TLS connection: its version and cipher.
    std::string tls;
    std::string body;  // whole body (bodies are read into memory)
    // Where the body's first zero byte is (npos: none), when whoever filled
    // the body looked as it came; unset, it has to be searched for.
    std::optional<std::size_t> firstZero;
    // The places its CWMP tags are read from, when whoever filled the body
    // looked as it came.
    CwmpTagScan tagScan;
    // Set on a notice of a body the listener could not take (id 0): it
    // expects no reply.
    std::optional<RefusedBody> refusedBody;
    // Set on a notice of what a connection did (id 0): it expects no reply.
    std::optional<ConnectionNotice> connectionNotice;
};

struct HttpReply {
    int status = 200;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Where the ACS session takes the device's requests from and sends its
// replies to: the listener on the network, or a script (fuzzing).
class RequestChannel {
  public:
    // How long the end of a run waits for its last reply to go out.
    static constexpr std::chrono::milliseconds kLastReplyGrace{2000};

    virtual ~RequestChannel() = default;
    // Blocks for the next request; nullopt once the channel is shut.
    virtual std::optional<HttpRequest> receive() = 0;
    // Waits until receive() would not block or `until` passes; false only
    // when it passed.
    virtual bool waitFor(std::chrono::steady_clock::time_point until) = 0;
    // Exactly one reply per request.
    virtual void reply(std::uint64_t id, HttpReply reply) = 0;
    // The end of a run: lets replies already given go out (waiting at most
    // `grace`), then shuts the channel.
    virtual void close(std::chrono::milliseconds grace) = 0;
    // The session has served `address` as the device: its bodies may be
    // larger from now on.
    virtual void trustPeer(const std::string& address) = 0;
    // Connections turned away so far (too many at once).
    virtual std::size_t connectionsRefused() const = 0;
};

}  // namespace halyard
