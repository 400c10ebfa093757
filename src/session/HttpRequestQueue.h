#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "session/BodyBudget.h"
#include "session/ConnectionGate.h"
#include "session/RequestChannel.h"
#include "session/TlsCertificate.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace halyard {

// libmicrohttpd as a request queue: one request handed over at a time, exactly
// one reply per request, shutdown to stop. The daemon's own thread collects
// bodies and parks each complete request (suspended) until reply() is called,
// so it never waits for the listener. A body it turns away (too large, no
// room left) or a peer that goes mid-body is handed over as a notice instead.
//
// On the wire, libmicrohttpd adds to each reply only its own Date header, a
// Connection header where it closes or answers HTTP/1.0 keep-alive, and the
// Content-Length it computes from the body (equal to the one the caller names,
// which is therefore not sent twice; none on 204, where HTTP forbids it). The
// status line carries libmicrohttpd's standard reason phrase, not
// HttpReply::reason: the same texts for 200, 204 and 501, "Unauthorized" for
// 401. Devices act on the status code only.
class HttpRequestQueue final : public RequestChannel {
  public:
    // Bounds on the connections peers can make the listener hold (a single
    // device talks to us; these leave ample room for it and little for
    // anyone else). Idle connections cost a peer nothing, so a hundred hosts
    // holding all they may must still leave the device room; each costs at
    // most its memory pool.
    static constexpr unsigned kConnectionLimit = 512;
    static constexpr unsigned kPerAddressConnectionLimit = 4;
    // Strangers of one network (/24, /64) together; and the connections kept
    // for the device's own addresses whatever strangers hold.
    static constexpr unsigned kPerNetworkConnectionLimit = 64;
    static constexpr unsigned kKeptForDevice = 16;
    // The largest body a peer may send; the device, once its requests are
    // served, may send far larger ones (a read of a few hundred thousand
    // parameters), from a budget of its own.
    static constexpr std::size_t kMaxBodyBytes = 32u * 1024u * 1024u;
    static constexpr std::size_t kDeviceMaxBodyBytes = 256u * 1024u * 1024u;
    static constexpr std::size_t kDeviceBodyBudgetBytes = kDeviceMaxBodyBytes + kMaxBodyBytes;
    // What all connections together may hold in bodies at once, counted as
    // the memory the bodies take as they grow (beyond it, only the old buffer
    // of the one body being regrown, at most kMaxBodyBytes). A body that does
    // not fit gets 503 when it ends and is not kept.
    static constexpr std::size_t kBodyBudgetBytes = 64u * 1024u * 1024u;
    // A body that has begun to come in earnest gets room for all it announced
    // at once, so it is not copied to grow; that room is address space until
    // written. All such room together stays within this many times the body
    // budget; past it, bodies grow step by step as before.
    static constexpr std::size_t kRoomPerBudget = 4;

    HttpRequestQueue();
    ~HttpRequestQueue() override;  // shuts down and stops the daemon
    HttpRequestQueue(const HttpRequestQueue&) = delete;
    HttpRequestQueue& operator=(const HttpRequestQueue&) = delete;

    // Before bind(): listen on 127.0.0.1 only (tests) instead of every address.
    void setLoopbackOnly(bool loopbackOnly);
    // Before bind(): serve HTTPS with this certificate and key instead of
    // HTTP. Every bound below holds over TLS too; a handshake that stalls
    // counts against the header deadline like headers that do.
    void setTls(TlsCredentials credentials);
    bool servesTls() const { return tls_.has_value(); }
    // Before bind(): another overall body budget (tests use a small one).
    void setBodyBudget(std::size_t bytes);
    // Listens on all IPv4 and IPv6 addresses of `port` (0 = any free port).
    // Only paths equal to acsPath or below acsPath + "/" are queued; others
    // get 404 at once. False with a readable reason in *error.
    bool bind(std::uint16_t port, const std::string& acsPath, std::string* error);
    std::uint16_t port() const;
    // Before bind(): how long a connection may take to send a request's
    // headers whole once others are waiting (tests use a short one).
    void setHeaderDeadline(std::chrono::seconds deadline);
    // Connections turned away so far: too many at once from one address, or
    // in all.
    std::size_t connectionsRefused() const override;
    // Body bytes held at this moment and the most ever held at once.
    std::size_t bodyBytesHeld() const;
    std::size_t bodyBytesPeak() const;
    // Room taken for announced bodies at this moment.
    std::size_t bodyRoomHeld() const;
    // The device's address as stored (its CPE address): its connections are
    // let in whatever strangers hold. A served peer (trustPeer) is kept so too.
    void keepRoomFor(const std::string& address);
    void trustPeer(const std::string& address) override;
    std::optional<HttpRequest> receive() override;  // nullopt once shut down
    bool waitFor(std::chrono::steady_clock::time_point until) override;
    void reply(std::uint64_t id, HttpReply reply) override;  // exactly one per request
    void shutdown();  // any thread, idempotent; wakes receive()
    // The end of a run: lets replies already given reach the device (waiting
    // at most `grace`), then shuts down. Stop uses shutdown() and waits for nothing.
    void close(std::chrono::milliseconds grace) override;

    struct Pending;         // one request between its first header and its reply
    struct OpenConnection;  // one connection between its accept and its close

  private:
    friend struct QueueCallbacks;

    bool pathAccepted(const char* path) const;
    // Hands the session a notice of a body that was not taken (any thread).
    void notice(std::string address, const RefusedBody& refused);
    // Hands the session a notice of what a connection did (any thread).
    void notice(std::string address, ConnectionNotice what);
    void queueNotice(HttpRequest request);
    // The daemon's thread: a 401 went out on `connection`.
    void refusedOn(MHD_Connection* connection);
    bool isDevice(const std::string& address);
    void stopDaemon();
    // The daemon's thread only.
    void connectionOpened(MHD_Connection* connection, void** socketContext);
    void connectionClosed(void** socketContext);
    // When the gate is full: lets `address` in if cutting the connections
    // that overstayed (no whole request within the header deadline, or idle
    // after a refusal) makes room for it.
    bool admitConnection(const std::string& address);
    std::size_t evictOverstayed(std::chrono::steady_clock::time_point now);
    void evict(OpenConnection& state);
    // A refusal went out on `connection`: idle after it, it has overstayed.
    void refusalSent(MHD_Connection* connection);
    // A request's headers have come whole: the sender's address and the
    // connection's number, as the connection's record holds them (0 without one).
    // On a TLS connection's first request, *tls gets what its handshake agreed.
    std::string requestArriving(MHD_Connection* connection, std::uint64_t* connectionId,
                                std::string* tls);
    void watchFirstBytes(MHD_Connection* connection, OpenConnection& state);

    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
    std::string acsPath_;
    bool loopbackOnly_ = false;
    std::optional<TlsCredentials> tls_;
    BodyBudget bodyBudget_{kBodyBudgetBytes, kRoomPerBudget};
    BodyBudget deviceBodyBudget_{kDeviceBodyBudgetBytes, 1};
    ConnectionGate gate_{kConnectionLimit, kPerAddressConnectionLimit, kPerNetworkConnectionLimit,
                         kKeptForDevice};
    std::chrono::seconds headerDeadline_{20};
    std::unordered_map<MHD_Connection*, OpenConnection*> open_;  // the daemon's thread only
    std::uint64_t nextConnectionId_ = 1;                         // the daemon's thread only

    std::mutex stopMutex_;  // MHD_stop_daemon once, whichever thread asks
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable drained_;
    std::size_t repliesInFlight_ = 0;  // replies resumed but not yet sent
    bool shutdown_ = false;
    std::uint64_t nextId_ = 1;
    std::deque<HttpRequest> queued_;
    std::unordered_set<std::string> devices_;  // addresses trustPeer() named
    std::size_t noticesQueued_ = 0;            // refused-body notices among queued_
    // Suspended requests by id; each is resumed exactly once.
    std::unordered_map<std::uint64_t, Pending*> suspended_;
};

}  // namespace halyard
