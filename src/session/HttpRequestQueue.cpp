#include "session/HttpRequestQueue.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "session/TlsConnectionWatch.h"

namespace halyard {

namespace {

// libmicrohttpd's own connection limit, a backstop above ours so that ours,
// which counts what it refuses, is met first.
constexpr unsigned kDaemonConnectionLimit = HttpRequestQueue::kConnectionLimit + 64;
constexpr std::size_t kConnectionMemoryLimit = 64 * 1024;  // headers and read buffer
// Between requests a connection may idle this long (a device may think a
// while before its next message); while a request comes in, far less.
constexpr unsigned kIdleTimeoutSeconds = 120;
constexpr unsigned kArrivingIdleSeconds = 30;
// A refused body (over the limit or the budget) is read on, to answer 413 or
// 503, only this far past its limit; after that the connection is dropped.
constexpr std::size_t kMaxDiscardBytes = HttpRequestQueue::kMaxBodyBytes;
// Notices (refused bodies, what connections did) waiting for the session; a flood past this is
// not told one by one.
constexpr std::size_t kMaxQueuedNotices = 32;

// Room for a large body is asked to be backed by huge pages where the system
// offers them: filling it then takes a few hundred page faults fewer per
// megabyte. Only whole aligned huge pages inside the room are advised.
constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

void AdviseHugePages(char* begin, std::size_t size) {
    if (size < 2 * kHugePageBytes) return;
    const auto first =
        (reinterpret_cast<std::uintptr_t>(begin) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(kHugePageBytes - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

MHD_Result QueueSimple(MHD_Connection* connection, int status, const std::string& body,
                       const std::vector<std::pair<std::string, std::string>>& headers) {
    MHD_Response* response = MHD_create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    for (const auto& [name, value] : headers) {
        // libmicrohttpd writes Content-Length itself from the body it sends.
        if (strcasecmp(name.c_str(), MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) continue;
        MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(status), response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result QueueStatus(MHD_Connection* connection, int status) {
    return QueueSimple(connection, status, {}, {});
}

std::string AddressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!address) return {};
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return text;
    } else if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        // A dual-stack socket reports IPv4 peers as mapped addresses; show
        // them as the IPv4 peers they are.
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            if (inet_ntop(AF_INET, &in6->sin6_addr.s6_addr[12], text, sizeof text)) return text;
        } else if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) {
            return text;
        }
    }
    return {};
}

std::string Header(MHD_Connection* connection, const char* name, bool* present = nullptr) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    if (present) *present = value != nullptr;
    return value ? value : "";
}

// The Content-Length the request announces; nullopt without one, and when a
// Transfer-Encoding is present: then libmicrohttpd ignores the length, as
// HTTP says, and the body may be any size. A number too large to read counts
// as the largest there is.
std::optional<std::size_t> DeclaredLength(MHD_Connection* connection) {
    bool encoded = false;
    Header(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING, &encoded);
    if (encoded) return std::nullopt;
    bool present = false;
    const std::string text = Header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH, &present);
    if (!present) return std::nullopt;
    errno = 0;
    const unsigned long long length = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || length > SIZE_MAX) return SIZE_MAX;
    return static_cast<std::size_t>(length);
}

// Creates the listening socket ourselves so that a failure can be told in
// words (libmicrohttpd only says that it failed).
int OpenListenSocket(std::uint16_t port, bool loopbackOnly, std::string* error) {
    int fd = -1;
    if (!loopbackOnly) {
        fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            const int off = 0;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
            const int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in6 address{};
            address.sin6_family = AF_INET6;
            address.sin6_addr = in6addr_any;
            address.sin6_port = htons(port);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                if (::listen(fd, 64) == 0) return fd;
            }
            const int saved = errno;
            ::close(fd);
            fd = -1;
            // Without IPv6 on the host, fall back to IPv4 below; any other
            // failure (the port is taken) is the answer.
            if (saved != EAFNOSUPPORT && saved != EADDRNOTAVAIL) {
                if (error) *error = std::strerror(saved);
                return -1;
            }
        }
    }
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0) {
        if (error) *error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::uint16_t BoundPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

}  // namespace

// One open connection, from its accept to its close.
struct HttpRequestQueue::OpenConnection {
    MHD_Connection* connection = nullptr;
    std::string address;
    std::uint64_t id = 0;
    std::chrono::steady_clock::time_point opened;
    bool requestSeen = false;   // a request's headers have come whole
    bool cutShort = false;      // shut down for taking too long
    bool unauthorized = false;  // a 401 went out on it
    bool stranger = true;       // counted as a stranger's by the gate
    bool released = false;      // its place in the gate already given back
    bool refused = false;       // its last request was refused, none since
    int fd = -1;                // its socket, while its first TLS bytes are watched
};

struct HttpRequestQueue::Pending {
    MHD_Connection* connection = nullptr;
    std::size_t limit = 0;         // the largest body this sender may send
    BodyBudget* budget = nullptr;  // the budget its body is paid from
    HttpRequest request;
    std::size_t received = 0;
    std::size_t declared = 0;  // Content-Length, or the limit when there is none
    bool announced = false;    // the request has a Content-Length
    std::size_t charged = 0;   // bytes of the body budget this request holds
    std::size_t room = 0;      // room taken at once for the announced body
    int refusal = 0;           // 413 or 503 once the body is refused; it is then not kept
    bool handedOver = false;
    bool replied = false;  // resumed with the caller's reply, not yet sent
    std::optional<HttpReply> reply;
};

// The daemon's callbacks; they run on the daemon's polling thread only.
struct QueueCallbacks {
    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url,
                                const char* method, const char* /*version*/, const char* uploadData,
                                std::size_t* uploadSize, void** context) {
        // No exception may cross into the library's C code; should memory
        // run out, the connection is closed instead.
        try {
            return serve(static_cast<HttpRequestQueue*>(cls), connection, url, method, uploadData,
                         uploadSize, context);
        } catch (const std::exception&) {
            return MHD_NO;
        }
    }

    static MHD_Result serve(HttpRequestQueue* queue, MHD_Connection* connection, const char* url,
                            const char* method, const char* uploadData, std::size_t* uploadSize,
                            void** context) {
        auto* pending = static_cast<HttpRequestQueue::Pending*>(*context);
        if (!pending) return start(queue, connection, url, method, context);
        if (*uploadSize != 0) return collect(pending, uploadData, uploadSize);
        if (pending->refusal) return QueueStatus(connection, pending->refusal);
        if (pending->reply) {
            const HttpReply& reply = *pending->reply;
            if (reply.status == 401) queue->refusedOn(connection);
            return QueueSimple(connection, reply.status, reply.body, reply.headers);
        }
        if (pending->handedOver) return MHD_YES;
        return handOver(queue, pending);
    }

    static MHD_Result start(HttpRequestQueue* queue, MHD_Connection* connection, const char* url,
                            const char* method, void** context) {
        std::uint64_t connectionId = 0;
        std::string tls;
        std::string address = queue->requestArriving(connection, &connectionId, &tls);
        if (!queue->pathAccepted(url)) {
            queue->refusalSent(connection);
            return QueueStatus(connection, 404);
        }
        // Refused before any 100 Continue, so the body is never sent. The
        // budget is paid as the body's memory grows, not for what a peer
        // merely announces: announcing costs a peer nothing.
        const bool device = queue->isDevice(address);
        const std::size_t limit =
            device ? HttpRequestQueue::kDeviceMaxBodyBytes : HttpRequestQueue::kMaxBodyBytes;
        const std::optional<std::size_t> declared = DeclaredLength(connection);
        auto pending = std::make_unique<HttpRequestQueue::Pending>();
        pending->connection = connection;
        pending->limit = limit;
        pending->budget = device ? &queue->deviceBodyBudget_ : &queue->bodyBudget_;
        pending->declared = declared.value_or(limit);
        pending->announced = declared.has_value();
        HttpRequest& request = pending->request;
        request.method = method ? method : "";
        request.path = url ? url : "";
        request.authorization =
            Header(connection, MHD_HTTP_HEADER_AUTHORIZATION, &request.hasAuthorization);
        request.remoteAddress = std::move(address);
        request.connectionId = connectionId;
        request.tls = std::move(tls);
        request.cookie = Header(connection, MHD_HTTP_HEADER_COOKIE);
        // Told once the 413 has gone out (onCompleted): the session may end
        // the run on hearing of it, and the sender should have its answer.
        const bool tooLarge = declared && *declared > limit;
        // Marked refused only once the 413 has gone out (onCompleted): while
        // the rest of the body is read and dropped, the connection is busy.
        if (tooLarge) pending->refusal = 413;
        *context = pending.release();
        return tooLarge ? QueueStatus(connection, 413) : MHD_YES;
    }

    static void release(HttpRequestQueue::Pending* pending) {
        pending->budget->refund(pending->charged);
        pending->charged = 0;
        pending->budget->returnRoom(pending->room);
        pending->room = 0;
    }

    static void refuse(HttpRequestQueue::Pending* pending, int status) {
        pending->refusal = status;
        std::string().swap(pending->request.body);
        pending->request.firstZero.reset();
        pending->request.tagScan = {};
        release(pending);
    }

    // Appends a piece of the body, paying for what the body's memory grows
    // by first; refuses the body when that does not fit the budget or the
    // memory cannot be had.
    static void keep(HttpRequestQueue::Pending* pending, const char* data, std::size_t size) {
        std::string& body = pending->request.body;
        const std::size_t needed = body.size() + size;
        try {
            if (shouldTakeAnnouncedRoom(*pending, needed)) takeAnnouncedRoom(pending);
            if (needed > body.capacity() && !grow(pending, needed)) {
                return refuse(pending, 503);
            }
        } catch (const std::bad_alloc&) {
            return refuse(pending, 503);
        }
        // Room taken at once is address space until written: only the bytes
        // that came are paid for.
        if (needed > pending->charged) {
            if (!pending->budget->charge(needed - pending->charged)) {
                return refuse(pending, 503);
            }
            pending->charged = needed;
        }
        // Looked for while the bytes are in cache: a large body is otherwise
        // searched whole once more before it can be read.
        std::optional<std::size_t>& firstZero = pending->request.firstZero;
        if (!firstZero || *firstZero == std::string::npos) {
            const void* zero = std::memchr(data, '\0', size);
            firstZero =
                zero ? body.size() + (static_cast<const char*>(zero) - data) : std::string::npos;
        }
        body.append(data, size);
        pending->request.tagScan.scan(body);
    }

    // Once an eighth of an announced body has come, the rest is taken to be
    // coming too: the body gets all its room at once and is not copied to
    // grow again. Announcing alone, which costs a peer nothing, gets it none,
    // and all such room together is bounded.
    static bool shouldTakeAnnouncedRoom(const HttpRequestQueue::Pending& pending,
                                        std::size_t needed) {
        if (!pending.announced || pending.room != 0 || needed < pending.declared / 8) return false;
        return pending.budget->roomFits(pending.declared);
    }

    // The buffer the body grew in so far is given up for the room, so from
    // now on the body is charged for its bytes only, not for that buffer.
    static void takeAnnouncedRoom(HttpRequestQueue::Pending* pending) {
        std::string& body = pending->request.body;
        moveToFreshBuffer(body, pending->declared, true);
        pending->room = body.capacity();
        pending->budget->takeRoom(pending->room);
        if (pending->charged > body.size()) {
            pending->budget->refund(pending->charged - body.size());
            pending->charged = body.size();
        }
    }

    // Doubling, but never past what was announced (a body that outgrows its
    // announcement doubles up to the largest body). Exactly the capacity
    // asked for is had, so exactly that is paid. The old buffer
    // lives on only during the copy, and one thread grows every body, so at
    // most one such copy exists at a time.
    static bool grow(HttpRequestQueue::Pending* pending, std::size_t needed) {
        std::string& body = pending->request.body;
        const std::size_t ceiling = needed > pending->declared ? pending->limit : pending->declared;
        const std::size_t grown = std::max(needed, std::min(2 * body.capacity(), ceiling));
        if (!pending->budget->charge(grown - std::min(grown, pending->charged))) return false;
        pending->charged = std::max(pending->charged, grown);
        moveToFreshBuffer(body, grown);
        return true;
    }

    // Moves the body into a buffer of exactly `capacity` bytes: a fresh
    // string gets what it asks for, where reserve on one that holds data may
    // double its old capacity instead. Huge pages are asked for before the
    // bytes so far are copied in, which would touch the first pages small.
    static void moveToFreshBuffer(std::string& body, std::size_t capacity, bool hugePages = false) {
        std::string fresh;
        fresh.reserve(capacity);
        if (hugePages) AdviseHugePages(fresh.data(), fresh.capacity());
        fresh.append(body);
        body.swap(fresh);
    }

    static MHD_Result collect(HttpRequestQueue::Pending* pending, const char* data,
                              std::size_t* size) {
        pending->received += *size;
        if (!pending->refusal) {
            if (pending->received > pending->limit) {
                refuse(pending, 413);
            } else {
                keep(pending, data, *size);
            }
        }
        *size = 0;
        return pending->received > pending->limit + kMaxDiscardBytes ? MHD_NO : MHD_YES;
    }

    static MHD_Result handOver(HttpRequestQueue* queue, HttpRequestQueue::Pending* pending) {
        std::unique_lock lock(queue->mutex_);
        if (queue->shutdown_) {
            lock.unlock();
            return QueueStatus(pending->connection, 503);
        }
        // Stored first, so that running out of memory here changes nothing.
        // The lock is held throughout: receive() cannot take the request, nor
        // a reply resume the connection, before it is suspended.
        const std::uint64_t id = queue->nextId_++;
        pending->request.id = id;
        queue->suspended_.emplace(id, pending);
        try {
            queue->queued_.push_back(std::move(pending->request));
        } catch (...) {
            queue->suspended_.erase(id);
            throw;
        }
        pending->request = HttpRequest{};
        pending->handedOver = true;
        MHD_set_connection_option(pending->connection, MHD_CONNECTION_OPTION_TIMEOUT,
                                  kIdleTimeoutSeconds);
        MHD_suspend_connection(pending->connection);
        queue->ready_.notify_one();
        return MHD_YES;
    }

    // What to tell of a request that ends here: a refused body, or one the
    // peer began and never finished. None for one handed over or bodiless.
    static std::optional<RefusedBody> refusalOf(const HttpRequestQueue::Pending& pending) {
        if (pending.handedOver) return std::nullopt;
        RefusedBody refused;
        refused.announced = pending.announced ? pending.declared : 0;
        refused.received = pending.received;
        refused.limit = pending.limit;
        if (pending.refusal == 413) {
            refused.reason = RefusedBody::Reason::TooLarge;
        } else if (pending.refusal != 0) {
            refused.reason = RefusedBody::Reason::NoRoom;
        } else if (pending.received > 0 || refused.announced > 0) {
            refused.reason = RefusedBody::Reason::Cut;
        } else {
            return std::nullopt;
        }
        return refused;
    }

    static MHD_Result onAccept(void* cls, const sockaddr* address, socklen_t /*length*/) {
        try {
            return static_cast<HttpRequestQueue*>(cls)->admitConnection(AddressText(address))
                       ? MHD_YES
                       : MHD_NO;
        } catch (const std::exception&) {
            return MHD_NO;
        }
    }

    static void onConnection(void* cls, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode code) {
        auto* queue = static_cast<HttpRequestQueue*>(cls);
        try {
            if (code == MHD_CONNECTION_NOTIFY_STARTED) {
                queue->connectionOpened(connection, socketContext);
            } else {
                queue->connectionClosed(socketContext);
            }
        } catch (const std::exception&) {
            // Without its record the connection is merely not followed.
        }
    }

    static void onCompleted(void* cls, MHD_Connection* connection, void** context,
                            MHD_RequestTerminationCode /*code*/) {
        auto* queue = static_cast<HttpRequestQueue*>(cls);
        auto* pending = static_cast<HttpRequestQueue::Pending*>(*context);
        if (!pending) return;
        release(pending);
        if (pending->refusal != 0 || (pending->reply && pending->reply->status >= 400)) {
            queue->refusalSent(connection);
        }
        if (const auto refused = refusalOf(*pending)) {
            queue->notice(pending->request.remoteAddress, *refused);
        }
        {
            std::lock_guard lock(queue->mutex_);
            if (pending->replied && --queue->repliesInFlight_ == 0) queue->drained_.notify_all();
            for (auto it = queue->suspended_.begin(); it != queue->suspended_.end(); ++it) {
                if (it->second == pending) {
                    queue->suspended_.erase(it);
                    break;
                }
            }
        }
        delete pending;
        *context = nullptr;
    }
};

HttpRequestQueue::HttpRequestQueue() = default;

HttpRequestQueue::~HttpRequestQueue() { shutdown(); }

void HttpRequestQueue::setLoopbackOnly(bool loopbackOnly) { loopbackOnly_ = loopbackOnly; }

void HttpRequestQueue::setTls(TlsCredentials credentials) { tls_ = std::move(credentials); }

void HttpRequestQueue::setBodyBudget(std::size_t bytes) { bodyBudget_.setLimit(bytes); }

std::size_t HttpRequestQueue::bodyBytesHeld() const { return bodyBudget_.held(); }

std::size_t HttpRequestQueue::bodyBytesPeak() const { return bodyBudget_.peak(); }

std::size_t HttpRequestQueue::bodyRoomHeld() const { return bodyBudget_.roomHeld(); }

void HttpRequestQueue::trustPeer(const std::string& address) {
    gate_.keepRoomFor(address);
    std::lock_guard lock(mutex_);
    devices_.insert(address);
}

void HttpRequestQueue::keepRoomFor(const std::string& address) { gate_.keepRoomFor(address); }

bool HttpRequestQueue::isDevice(const std::string& address) {
    std::lock_guard lock(mutex_);
    return devices_.contains(address);
}

bool HttpRequestQueue::bind(std::uint16_t port, const std::string& acsPath, std::string* error) {
    if (daemon_) {
        if (error) *error = "already listening";
        return false;
    }
    acsPath_ = acsPath;
    while (!acsPath_.empty() && acsPath_.back() == '/') acsPath_.pop_back();
    std::string reason;
    const int fd = OpenListenSocket(port, loopbackOnly_, &reason);
    if (fd < 0) {
        if (error) *error = "cannot listen on port " + std::to_string(port) + ": " + reason;
        return false;
    }
    port_ = BoundPort(fd);
    // poll(), not epoll: with epoll, libmicrohttpd 0.9.75 stops serving
    // connections it has accepted once it turns others away at the per-host
    // limit, until their idle timeout; the device's could be among them.
    // The key and certificate are read while the daemon starts.
    std::vector<MHD_OptionItem> tlsOptions;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_ALLOW_SUSPEND_RESUME;
    if (tls_) {
        flags |= MHD_USE_TLS;
        tlsOptions.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, tls_->keyPem.data()});
        tlsOptions.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, tls_->certificatePem.data()});
    }
    tlsOptions.push_back({MHD_OPTION_END, 0, nullptr});
    daemon_ = MHD_start_daemon(
        flags, port_, &QueueCallbacks::onAccept, this, &QueueCallbacks::onRequest, this,
        MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_CONNECTION_LIMIT, kDaemonConnectionLimit,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemoryLimit, MHD_OPTION_CONNECTION_TIMEOUT,
        kIdleTimeoutSeconds, MHD_OPTION_NOTIFY_COMPLETED, &QueueCallbacks::onCompleted, this,
        MHD_OPTION_NOTIFY_CONNECTION, &QueueCallbacks::onConnection, this, MHD_OPTION_ARRAY,
        tlsOptions.data(), MHD_OPTION_END);
    if (!daemon_) {
        ::close(fd);
        port_ = 0;
        if (error) {
            *error = std::string("cannot start the ") + (tls_ ? "HTTPS" : "HTTP") +
                     " listener on port " + std::to_string(port);
        }
        return false;
    }
    return true;
}

std::uint16_t HttpRequestQueue::port() const { return port_; }

std::size_t HttpRequestQueue::connectionsRefused() const { return gate_.refused(); }

void HttpRequestQueue::setHeaderDeadline(std::chrono::seconds deadline) {
    headerDeadline_ = deadline;
}

// A new connection must bring a whole request soon. Connections that have
// been sending headers past the deadline are cut when the next one comes, as
// it may need their room; however slowly they trickle bytes to stay open.
void HttpRequestQueue::connectionOpened(MHD_Connection* connection, void** socketContext) {
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [open, state] : open_) {
        if (state->requestSeen || state->cutShort || now - state->opened < headerDeadline_)
            continue;
        evict(*state);
    }
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    auto state = std::make_unique<OpenConnection>();
    state->connection = connection;
    state->address = AddressText(info ? info->client_addr : nullptr);
    state->opened = now;
    state->id = nextConnectionId_++;
    open_.emplace(connection, state.get());
    state->stranger = gate_.opened(state->address);
    if (tls_) watchFirstBytes(connection, *state);
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, kArrivingIdleSeconds);
    *socketContext = state.release();
}

void HttpRequestQueue::connectionClosed(void** socketContext) {
    std::unique_ptr<OpenConnection> state(static_cast<OpenConnection*>(*socketContext));
    *socketContext = nullptr;
    if (!state) return;
    if (!state->released) gate_.closed(state->address, state->stranger);
    open_.erase(state->connection);
    if (state->unauthorized) notice(state->address, ConnectionNotice::ClosedAfterRefusal);
    if (state->fd >= 0 && TlsConnectionWatch::forget(state->fd)) {
        notice(state->address, ConnectionNotice::PlainHttpOnTls);
    }
}

void HttpRequestQueue::watchFirstBytes(MHD_Connection* connection, OpenConnection& state) {
    const MHD_ConnectionInfo* fd =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    const MHD_ConnectionInfo* session =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_GNUTLS_SESSION);
    if (fd && session && TlsConnectionWatch::watch(session->tls_session, fd->connect_fd)) {
        state.fd = fd->connect_fd;
    }
}

void HttpRequestQueue::refusedOn(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context)
        static_cast<OpenConnection*>(info->socket_context)->unauthorized = true;
}

// The gate is checked first; only when it is full is anything cut, and then
// only what has overstayed, never a connection of the device's own.
bool HttpRequestQueue::admitConnection(const std::string& address) {
    if (gate_.allows(address)) return true;
    if (evictOverstayed(std::chrono::steady_clock::now()) > 0 && gate_.allows(address)) {
        return true;
    }
    gate_.refuse();
    return false;
}

std::size_t HttpRequestQueue::evictOverstayed(std::chrono::steady_clock::time_point now) {
    std::size_t evicted = 0;
    for (const auto& [open, state] : open_) {
        if (state->cutShort || !state->stranger || gate_.keepsRoomFor(state->address)) continue;
        const bool noRequestInTime = !state->requestSeen && now - state->opened >= headerDeadline_;
        if (!noRequestInTime && !state->refused) continue;
        evict(*state);
        ++evicted;
    }
    return evicted;
}

// The socket is only shut down: libmicrohttpd sees the end and closes it.
// Its place in the gate is free at once, for the connection that needs it.
void HttpRequestQueue::evict(OpenConnection& state) {
    const MHD_ConnectionInfo* fd =
        MHD_get_connection_info(state.connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (fd) ::shutdown(fd->connect_fd, SHUT_RDWR);
    state.cutShort = true;
    if (!state.released) gate_.closed(state.address, state.stranger);
    state.released = true;
}

void HttpRequestQueue::refusalSent(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context)
        static_cast<OpenConnection*>(info->socket_context)->refused = true;
}

// Headers whole: the body, if any, must keep coming.
std::string HttpRequestQueue::requestArriving(MHD_Connection* connection,
                                              std::uint64_t* connectionId, std::string* tls) {
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, kArrivingIdleSeconds);
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context) {
        auto* state = static_cast<OpenConnection*>(info->socket_context);
        if (tls_ && !state->requestSeen) {
            const MHD_ConnectionInfo* session =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_GNUTLS_SESSION);
            if (session) *tls = DescribeTls(session->tls_session);
        }
        state->requestSeen = true;
        *connectionId = state->id;
        state->refused = false;
        return state->address;
    }
    // A connection whose record could not be made is still served.
    const MHD_ConnectionInfo* client =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return AddressText(client ? client->client_addr : nullptr);
}

bool HttpRequestQueue::pathAccepted(const char* path) const {
    if (!path) return false;
    const std::string_view text(path);
    if (acsPath_.empty()) return !text.empty() && text.front() == '/';
    if (text == acsPath_) return true;
    return text.size() > acsPath_.size() && text.substr(0, acsPath_.size()) == acsPath_ &&
           text[acsPath_.size()] == '/';
}

std::optional<HttpRequest> HttpRequestQueue::receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return shutdown_ || !queued_.empty(); });
    if (shutdown_) return std::nullopt;
    HttpRequest request = std::move(queued_.front());
    queued_.pop_front();
    if (request.refusedBody || request.connectionNotice) --noticesQueued_;
    return request;
}

bool HttpRequestQueue::waitFor(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    return ready_.wait_until(lock, until, [this] { return shutdown_ || !queued_.empty(); });
}

void HttpRequestQueue::notice(std::string address, const RefusedBody& refused) {
    HttpRequest request;
    request.remoteAddress = std::move(address);
    request.refusedBody = refused;
    queueNotice(std::move(request));
}

void HttpRequestQueue::notice(std::string address, ConnectionNotice what) {
    HttpRequest request;
    request.remoteAddress = std::move(address);
    request.connectionNotice = what;
    queueNotice(std::move(request));
}

void HttpRequestQueue::queueNotice(HttpRequest request) {
    std::lock_guard lock(mutex_);
    if (shutdown_ || noticesQueued_ >= kMaxQueuedNotices) return;
    queued_.push_back(std::move(request));
    ++noticesQueued_;
    ready_.notify_one();
}

void HttpRequestQueue::reply(std::uint64_t id, HttpReply reply) {
    std::lock_guard lock(mutex_);
    const auto it = suspended_.find(id);
    if (it == suspended_.end()) return;
    Pending* pending = it->second;
    suspended_.erase(it);
    pending->reply = std::move(reply);
    pending->replied = true;
    ++repliesInFlight_;
    MHD_resume_connection(pending->connection);
}

void HttpRequestQueue::close(std::chrono::milliseconds grace) {
    {
        std::unique_lock lock(mutex_);
        drained_.wait_for(lock, grace, [this] { return repliesInFlight_ == 0; });
    }
    shutdown();
}

void HttpRequestQueue::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (!shutdown_) {
            shutdown_ = true;
            // Release every parked request, so the daemon can stop cleanly.
            for (auto& [id, pending] : suspended_) {
                pending->reply = HttpReply{503, "Service Unavailable", {}, {}};
                MHD_resume_connection(pending->connection);
            }
            suspended_.clear();
            queued_.clear();
            noticesQueued_ = 0;
        }
    }
    ready_.notify_all();
    stopDaemon();
}

void HttpRequestQueue::stopDaemon() {
    std::lock_guard lock(stopMutex_);
    if (!daemon_) return;
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

}  // namespace halyard
