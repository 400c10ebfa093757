#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace halyard {

// Who may hold the listener's connections: at most `perAddress` at once from
// one address and `total` in all. A connection past either is refused before
// anything is read from it, and counted. With the per-address share small
// enough, a hundred hosts holding all theirs still leave the device room.
// Used from the listener's one thread; refused() from any.
class ConnectionGate {
  public:
    ConnectionGate(std::size_t total, std::size_t perAddress);

    // Whether a connection from `address` may be accepted.
    bool admit(const std::string& address);
    void opened(const std::string& address);
    void closed(const std::string& address);
    std::size_t refused() const { return refused_.load(); }

  private:
    std::size_t total_;
    std::size_t perAddress_;
    std::size_t openTotal_ = 0;
    std::unordered_map<std::string, std::size_t> openByAddress_;
    std::atomic<std::size_t> refused_{0};
};

}  // namespace halyard
