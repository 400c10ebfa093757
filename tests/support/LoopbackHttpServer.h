#pragma once

#include <microhttpd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../support/Loopback.h"

namespace halyard::test {

struct SeenRequest {
    // authorization and injected hold the Authorization and X-Injected header values, or an empty
    // string when the header is absent.
    std::string method, url, version, authorization, injected;
    int sequence = 0;  // order across every server of the test process
};

inline int NextSequence() {
    // This function-local static is shared by every server in the process, and the first call
    // returns 1.
    static std::atomic<int> counter{0};
    return ++counter;
}

// A libmicrohttpd server on 127.0.0.1 and a port of the system's choosing,
// one thread per connection so a handler may block. The handler answers each
// request; every request is recorded.
class LoopbackHttpServer {
  public:
    using Handler = std::function<MHD_Result(MHD_Connection*, const SeenRequest&)>;

    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        sockaddr_in address = LoopbackAddress();
        // The fixed bytes seed Digest nonce generation, and being static they outlive any daemon
        // that uses them.
        static unsigned char random[32] = "halyard test digest randomness";
        // MHD_OPTION_SOCK_ADDR takes the loopback address with port 0. MHD_OPTION_NONCE_NC_SIZE
        // sizes the table of nonce counters that Digest checks use.
        daemon_ =
            MHD_start_daemon(MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD, 0,
                             nullptr, nullptr, &LoopbackHttpServer::OnRequest, this,
                             MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_DIGEST_AUTH_RANDOM,
                             sizeof random, random, MHD_OPTION_NONCE_NC_SIZE, 300, MHD_OPTION_END);
        if (!daemon_) throw std::runtime_error("cannot start the loopback server");
        // Reads back the port the system actually bound.
        port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
    }
    ~LoopbackHttpServer() {
        // Opening the gate first lets handlers waiting in waitAtGate return, rather than sit out
        // their 30 s while the daemon stops.
        releaseGate();
        MHD_stop_daemon(daemon_);
    }

    int port() const { return port_; }
    std::vector<SeenRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::size_t requestCount() const { return requests().size(); }

    // For handlers that hold an answer back until the test lets go (or 30 s pass).
    void waitAtGate() {
        std::unique_lock lock(mutex_);
        // The predicate is checked first, so an open gate returns at once. Nothing closes the gate
        // again, so after a release every later waiter passes straight through.
        gateChanged_.wait_for(lock, std::chrono::seconds(30), [this] { return gateOpen_; });
    }
    void releaseGate() {
        std::lock_guard lock(mutex_);
        gateOpen_ = true;
        gateChanged_.notify_all();
    }

    // MHD_RESPMEM_MUST_COPY makes libmicrohttpd copy the body, so a temporary string is enough.
    // The local response is destroyed once it is queued.
    static MHD_Result Reply(MHD_Connection* connection, unsigned status,
                            const std::string& body = "") {
        MHD_Response* response = MHD_create_response_from_buffer(
            body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
        const MHD_Result result = MHD_queue_response(connection, status, response);
        MHD_destroy_response(response);
        return result;
    }

    static MHD_Result DemandBasic(MHD_Connection* connection, const char* realm,
                                  const std::string& user, const std::string& password) {
        char* pass = nullptr;
        char* name = MHD_basic_auth_get_username_password(connection, &pass);
        // The result is 200 "ok" only when both a name and a password came and both match.
        // Otherwise a 401 with an empty body challenges for `realm`.
        const bool good = name && pass && user == name && password == pass;
        MHD_free(name);
        MHD_free(pass);
        if (good) return Reply(connection, 200, "ok");
        MHD_Response* response =
            MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        const MHD_Result result = MHD_queue_basic_auth_fail_response(connection, realm, response);
        MHD_destroy_response(response);
        return result;
    }

    static MHD_Result DemandDigest(MHD_Connection* connection, const char* realm,
                                   const std::string& user, const std::string& password) {
        char* name = MHD_digest_auth_get_username(connection);
        int check = MHD_NO;
        // The Digest check runs only when the offered username matches. Any other name keeps check
        // at MHD_NO and draws a plain challenge.
        if (name && user == name) {
            // 300 is the nonce timeout in seconds.
            check = MHD_digest_auth_check2(connection, realm, user.c_str(), password.c_str(), 300,
                                           MHD_DIGEST_ALG_MD5);
        }
        MHD_free(name);
        if (check == MHD_YES) return Reply(connection, 200, "ok");
        MHD_Response* response =
            MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        // The challenge is marked stale only for an invalid nonce, so the client may retry with a
        // fresh nonce without being asked for new credentials.
        const MHD_Result result = MHD_queue_auth_fail_response2(
            connection, realm, "opaque-text", response,
            check == MHD_INVALID_NONCE ? MHD_YES : MHD_NO, MHD_DIGEST_ALG_MD5);
        MHD_destroy_response(response);
        return result;
    }

  private:
    static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char* url,
                                const char* method, const char* version, const char*,
                                size_t* uploadSize, void** state) {
        // libmicrohttpd calls this first when the headers arrive, with *state null. Making it
        // non-null and returning MHD_YES puts the answer off until a later call.
        if (*state == nullptr) {  // headers only so far; answer on the next call
            *state = self;
            return MHD_YES;
        }
        *uploadSize = 0;
        auto header = [connection](const char* name) {
            const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
            return std::string(value ? value : "");
        };
        SeenRequest seen{method,        url, version, header("Authorization"), header("X-Injected"),
                         NextSequence()};
        auto* server = static_cast<LoopbackHttpServer*>(self);
        {
            std::lock_guard lock(server->mutex_);
            server->requests_.push_back(seen);
        }
        // The handler runs outside the lock, so it may block; waitAtGate takes mutex_ itself.
        return server->handler_(connection, seen);
    }

    Handler handler_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable gateChanged_;
    bool gateOpen_ = false;
    std::vector<SeenRequest> requests_;
};

}  // namespace halyard::test
