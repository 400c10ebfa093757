/*
 * Answers connection requests over HTTP with libmicrohttpd, on an IPv4 address, with one thread
 * per connection. OnAccess passes each finished request to handle. handle checks the path, the
 * method and optional Digest or Basic credentials, then calls the handler: 503 when it returns
 * false, otherwise 204 or 200. Credentials are read and replaced under a mutex, so setCredentials
 * may run while requests are served. stop runs again on destruction.
 */
#include "sim/ConnectionRequestServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <random>

namespace halyard {

namespace {

// The same realm is used in every challenge and in the digest check, which must agree for a
// client's answer to verify.
constexpr const char* kRealm = "HalyardSim";
// Digest nonces older than 300 seconds fail the check and are reported as stale.
constexpr unsigned kNonceTimeoutSeconds = 300;

// MHD_RESPMEM_PERSISTENT sends the text without copying it, so only texts that outlive the
// response, such as string literals, may be passed. The response is destroyed right after queueing
// because the queued reply keeps its own reference.
MHD_Result Reply(MHD_Connection* connection, unsigned status, const char* text) {
    MHD_Response* response = MHD_create_response_from_buffer(
        std::strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

// An empty body serves the authentication challenges and the 204 answer.
MHD_Response* EmptyResponse() {
    return MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
}

MHD_Result OnAccess(void* self, MHD_Connection* connection, const char* url, const char* method,
                    const char* version, const char* uploadData, std::size_t* uploadSize,
                    void** state);

}  // namespace

ConnectionRequestServer::ConnectionRequestServer(const SimOptions& options, Handler onRequest)
    : options_(options),
      onRequest_(std::move(onRequest)),
      username_(options.crUsername),
      password_(options.crPassword) {
    // 32 random bytes seed digest nonce generation. They are passed by pointer to the daemon, so
    // nonceSeed_ must live as long as daemon_.
    std::random_device random;
    for (int i = 0; i < 32; ++i) nonceSeed_.push_back(static_cast<char>(random() & 0xFF));
}

ConnectionRequestServer::~ConnectionRequestServer() { stop(); }

bool ConnectionRequestServer::start(std::string* error) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // A listen port of 0 lets the system choose one, and start reads it back afterwards.
    address.sin_port = htons(options_.listenPort);
    if (inet_pton(AF_INET, options_.listenAddress.c_str(), &address.sin_addr) != 1) {
        if (error) *error = "listen address is not an IPv4 address: " + options_.listenAddress;
        return false;
    }
    unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_ERROR_LOG;
    // Besides the address and nonce seed, the daemon tracks 64 nonce counters, closes idle
    // connections after 30 seconds and accepts at most 32 connections.
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &OnAccess, this, MHD_OPTION_SOCK_ADDR,
                               reinterpret_cast<sockaddr*>(&address), MHD_OPTION_DIGEST_AUTH_RANDOM,
                               nonceSeed_.size(), nonceSeed_.data(), MHD_OPTION_NONCE_NC_SIZE, 64u,
                               MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_CONNECTION_LIMIT, 32u,
                               MHD_OPTION_END);
    if (!daemon_) {
        if (error) {
            *error = "cannot listen on " + options_.listenAddress + ":" +
                     std::to_string(options_.listenPort);
        }
        return false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    // With the bound port unavailable from the daemon, the configured port is assumed.
    port_ = info ? info->port : options_.listenPort;
    return true;
}

void ConnectionRequestServer::setCredentials(std::string username, std::string password) {
    std::lock_guard lock(credentialsMutex_);
    username_ = std::move(username);
    password_ = std::move(password);
}

std::pair<std::string, std::string> ConnectionRequestServer::credentials() const {
    std::lock_guard lock(credentialsMutex_);
    return {username_, password_};
}

// Setting daemon_ to null makes a second call, such as the destructor's after an explicit stop, do
// nothing.
void ConnectionRequestServer::stop() {
    if (daemon_) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

namespace {

// libmicrohttpd calls this several times per request. First *state is null, then it calls once per
// body chunk, then once more with *uploadSize 0. Zeroing *uploadSize marks a chunk consumed, so
// the body is dropped and only the last call answers.
MHD_Result OnAccess(void* self, MHD_Connection* connection, const char* url, const char* method,
                    const char*, const char*, std::size_t* uploadSize, void** state) {
    // The first call only announces the request; a body is read and dropped.
    if (*state == nullptr) {
        *state = self;
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        *uploadSize = 0;
        return MHD_YES;
    }
    return static_cast<MHD_Result>(
        static_cast<ConnectionRequestServer*>(self)->handle(connection, url, method));
}

}  // namespace

// Checks run in order: exact path (404), GET only (405), credentials (a challenge), then the
// handler. Only a request that passes all of them reaches onRequest_.
int ConnectionRequestServer::handle(MHD_Connection* connection, const char* url,
                                    const char* method) {
    if (options_.crPath != url) return Reply(connection, MHD_HTTP_NOT_FOUND, "Not Found");
    if (std::strcmp(method, "GET") != 0) {
        return Reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Method Not Allowed");
    }
    bool passed = true;
    if (options_.crAuth == CrAuth::Digest) {
        int result = checkDigest(connection, &passed);
        // On failure the result is from queueing the challenge, which the caller returns to
        // libmicrohttpd as is.
        if (!passed) return result;
    } else if (options_.crAuth == CrAuth::Basic) {
        int result = checkBasic(connection, &passed);
        if (!passed) return result;
    }
    if (!onRequest_()) {
        return Reply(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "Session in progress");
    }
    // Only a configured status of 204 gives an empty 204; any other value gives 200 with "OK".
    if (options_.crStatus == MHD_HTTP_NO_CONTENT) {
        MHD_Response* response = EmptyResponse();
        MHD_Result result = MHD_queue_response(connection, MHD_HTTP_NO_CONTENT, response);
        MHD_destroy_response(response);
        return result;
    }
    return Reply(connection, MHD_HTTP_OK, "OK");
}

// The password is checked only when the user name matches, with MD5 digest. A wrong user gets a
// fresh challenge with stale false. An expired or unknown nonce sets stale, so the client can
// retry with a new nonce using the same credentials.
int ConnectionRequestServer::checkDigest(MHD_Connection* connection, bool* passed) {
    *passed = false;
    // A copy of the credentials is taken under the lock, so a concurrent setCredentials cannot
    // change them during the check.
    auto [username, password] = credentials();
    char* user = MHD_digest_auth_get_username(connection);
    bool userMatches = user && username == user;
    if (user) MHD_free(user);
    int stale = MHD_NO;
    if (userMatches) {
        int check = MHD_digest_auth_check2(connection, kRealm, username.c_str(), password.c_str(),
                                           kNonceTimeoutSeconds, MHD_DIGEST_ALG_MD5);
        if (check == MHD_YES) {
            *passed = true;
            return MHD_YES;
        }
        stale = check == MHD_INVALID_NONCE ? MHD_YES : MHD_NO;
    }
    MHD_Response* response = EmptyResponse();
    MHD_Result result = MHD_queue_auth_fail_response2(connection, kRealm, "halyard-sim-opaque",
                                                      response, stale, MHD_DIGEST_ALG_MD5);
    MHD_destroy_response(response);
    return result;
}

// User and password must both be present and both equal the expected pair. The strings
// libmicrohttpd returns are freed before answering, and a failure queues a Basic challenge.
int ConnectionRequestServer::checkBasic(MHD_Connection* connection, bool* passed) {
    char* password = nullptr;
    char* user = MHD_basic_auth_get_username_password(connection, &password);
    auto [expectedUser, expectedPassword] = credentials();
    *passed = user && password && expectedUser == user && expectedPassword == password;
    if (user) MHD_free(user);
    if (password) MHD_free(password);
    if (*passed) return MHD_YES;
    MHD_Response* response = EmptyResponse();
    MHD_Result result = MHD_queue_basic_auth_fail_response(connection, kRealm, response);
    MHD_destroy_response(response);
    return result;
}

}  // namespace halyard
