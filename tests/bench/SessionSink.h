#pragma once

// The least an ACS can do to read a branch of halyard-cpe-sim: send the
// connection request, answer the Inform, ask for the branch's names and then
// its values by the same requests halyard-cli sends, and discard both
// replies unread. The bench's yardstick for halyard-cli's own cost: the
// device builds and sends the same bodies for both, so what is left is what
// halyard-cli does with them.

#include <curl/curl.h>
#include <microhttpd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "SimProcess.h"

namespace halyard::bench {

// What the sink keeps of a body: enough of its start to tell which reply it
// is (the simulator's header is a few hundred bytes).
inline constexpr std::size_t kSinkKeptBytes = 2048;

struct SinkState {
    std::atomic<int> valuesReplies{0};
};

struct SinkPost {
    std::string head;
    bool values = false;  // the values reply, answered with the end of the session
};

inline std::string SinkReplyTo(std::string_view head) {
    if (head.empty()) {
        return RequestEnvelope("acs:GetNames",
                               std::string("<cwmp:GetParameterNames><ParameterPath>") + kHosts +
                                   "</ParameterPath><NextLevel>0</NextLevel>"
                                   "</cwmp:GetParameterNames>");
    }
    if (head.find("GetParameterNamesResponse") != std::string_view::npos) {
        return RequestEnvelope("acs:GetValues",
                               std::string("<cwmp:GetParameterValues><ParameterNames><string>") +
                                   kHosts + "</string></ParameterNames></cwmp:GetParameterValues>");
    }
    if (head.find("Inform") != std::string_view::npos &&
        head.find("GetParameterValuesResponse") == std::string_view::npos) {
        return RequestEnvelope("cpe-1",
                               "<cwmp:InformResponse><MaxEnvelopes>1</MaxEnvelopes>"
                               "</cwmp:InformResponse>");
    }
    return {};  // the values: the session ends
}

inline MHD_Result SinkSessionRequest(void*, MHD_Connection* connection, const char*, const char*,
                                     const char*, const char* data, std::size_t* size,
                                     void** context) {
    if (*context == nullptr) {
        *context = new SinkPost;
        return MHD_YES;
    }
    auto* post = static_cast<SinkPost*>(*context);
    if (*size != 0) {
        const std::size_t room = kSinkKeptBytes - std::min(kSinkKeptBytes, post->head.size());
        post->head.append(data, std::min(room, *size));
        *size = 0;
        return MHD_YES;
    }
    const std::string reply = SinkReplyTo(post->head);
    post->values = reply.empty() && !post->head.empty();
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.size(), const_cast<char*>(reply.data()), MHD_RESPMEM_MUST_COPY);
    const MHD_Result queued = MHD_queue_response(connection, reply.empty() ? 204 : 200, response);
    MHD_destroy_response(response);
    return queued;
}

// Counted once its answer has gone out: the simulator is then done with the
// session, and the next one may ask it for another.
inline void SinkCompleted(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    const auto* post = static_cast<SinkPost*>(*context);
    if (post && post->values) static_cast<SinkState*>(cls)->valuesReplies++;
    delete post;
    *context = nullptr;
}

inline std::size_t DiscardBytes(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// One connection request with the simulator's credentials; whether it was
// accepted.
inline bool AskForSession(std::uint16_t crPort) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    const std::string url = "http://127.0.0.1:" + std::to_string(crPort) + "/";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    curl_easy_setopt(curl, CURLOPT_USERPWD, "cpe:secret");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DiscardBytes);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    long status = 0;
    const bool accepted = curl_easy_perform(curl) == CURLE_OK &&
                          curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                          status >= 200 && status < 300;
    curl_easy_cleanup(curl);
    return accepted;
}

// Asked again for a while when refused: the simulator may still be closing
// the last session.
inline bool SendConnectionRequest(std::uint16_t crPort) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (AskForSession(crPort)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Listens on `acsPort`, sends the connection request to `crPort`, and
// returns once the values reply has come whole (0), or 1.
inline int RunSessionSink(std::uint16_t acsPort, std::uint16_t crPort) {
    SinkState state;
    MHD_Daemon* daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD, acsPort, nullptr, nullptr, &SinkSessionRequest, &state,
        MHD_OPTION_NOTIFY_COMPLETED, &SinkCompleted, &state, MHD_OPTION_END);
    if (!daemon) return 1;
    const bool asked = SendConnectionRequest(crPort);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (asked && state.valuesReplies.load() < 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    MHD_stop_daemon(daemon);
    return state.valuesReplies.load() == 1 ? 0 : 1;
}

}  // namespace halyard::bench
