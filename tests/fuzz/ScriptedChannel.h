#pragma once

// Requests handed to an ACS session one by one from memory, with the replies
// kept: the fuzzers drive the session's whole loop without sockets.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "session/RequestChannel.h"
#include "session/SessionObserver.h"

namespace halyard {

class ScriptedChannel final : public RequestChannel {
  public:
    void add(HttpRequest request) {
        request.id = ++lastId_;
        script_.push_back(std::move(request));
    }
    std::optional<HttpRequest> receive() override {
        wentOn_.resize(replies.size(), true);  // asked again: the run went on past them
        if (closed_ || script_.empty()) return std::nullopt;
        HttpRequest next = std::move(script_.front());
        script_.pop_front();
        return next;
    }
    bool waitFor(std::chrono::steady_clock::time_point) override { return true; }
    void reply(std::uint64_t, HttpReply reply) override { replies.push_back(std::move(reply)); }
    void close(std::chrono::milliseconds) override { closed_ = true; }
    std::size_t connectionsRefused() const override { return 0; }
    void trustPeer(const std::string&) override {}

    // Whether the session asked for another request after reply `i`.
    bool wentOnAfter(std::size_t i) const { return i < wentOn_.size(); }

    std::vector<HttpReply> replies;

  private:
    std::deque<HttpRequest> script_;
    std::vector<bool> wentOn_;
    std::uint64_t lastId_ = 0;
    bool closed_ = false;
};

// An operator who is always there and says nothing: keeps the run's loop going.
class SilentObserver final : public SessionObserver {
  public:
    void setStatusLine(const std::string&) override {}
    void closeWaitDialog() override {}
    void showMessage(const std::string&) override {}
    std::optional<Credentials> askCredentials(const std::string&) override { return std::nullopt; }
};

}  // namespace halyard
