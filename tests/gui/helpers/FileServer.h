/*
 * Runs a libmicrohttpd daemon with its own polling thread on the loopback address. OnRequest
 * answers on that thread while the test thread calls serve(), received() and requests(), so all
 * three containers share one mutex. Each request is logged as "VERB path" in arrival order. A GET
 * for an unknown path gets 404 with an empty body; PUT and POST get 200 and replace any earlier
 * body kept for the same path.
 */
#pragma once

#include <microhttpd.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../support/Loopback.h"

namespace halyard::test {

// A small HTTP file server on 127.0.0.1 and a port of the system's choosing:
// GET answers the files given to serve(), PUT and POST keep the body by path.
class FileServer {
  public:
    FileServer() {
        sockaddr_in address = LoopbackAddress();
        daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr,
                                   &FileServer::OnRequest, this, MHD_OPTION_SOCK_ADDR, &address,
                                   MHD_OPTION_END);
        if (!daemon_) throw std::runtime_error("cannot start the file server");
        // The port is read back from the running daemon because it is only known once bound.
        port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
    }
    ~FileServer() { MHD_stop_daemon(daemon_); }
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void serve(const std::string& path, std::string content) {
        std::lock_guard lock(mutex_);
        files_[path] = std::move(content);
    }
    std::string received(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto found = received_.find(path);
        return found == received_.end() ? std::string() : found->second;
    }
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    struct Upload {
        std::string body;
    };

    static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char* url,
                                const char* method, const char*, const char* data, size_t* size,
                                void** state) {
        auto* server = static_cast<FileServer*>(self);
        const std::string verb = method;
        // The first call for a request comes before any body, so it only allocates the per-request
        // Upload kept in *state.
        if (*state == nullptr) {
            *state = new Upload;
            return MHD_YES;
        }
        auto* upload = static_cast<Upload*>(*state);
        // Each body chunk is appended; setting *size to 0 tells the daemon the chunk was consumed.
        // A call with no data left is the last one and falls through to answer.
        if (*size > 0) {
            upload->body.append(data, *size);
            *size = 0;
            return MHD_YES;
        }
        std::string body;
        unsigned status = 200;
        {
            std::lock_guard lock(server->mutex_);
            server->requests_.push_back(verb + " " + url);
            if (verb == "PUT" || verb == "POST") {
                server->received_[url] = std::move(upload->body);
            } else if (auto found = server->files_.find(url); found != server->files_.end()) {
                body = found->second;
            } else {
                status = 404;
            }
        }
        // The request is finished here, so its Upload is freed and the state pointer reset.
        delete upload;
        *state = nullptr;
        // MUST_COPY lets the daemon keep its own copy, so the local body string may go when this
        // returns.
        MHD_Response* response = MHD_create_response_from_buffer(
            body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
        const MHD_Result result = MHD_queue_response(connection, status, response);
        MHD_destroy_response(response);
        return result;
    }

    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, std::string> received_;
    std::vector<std::string> requests_;
};

}  // namespace halyard::test
