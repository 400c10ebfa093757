#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace halyard {

// Who may hold the listener's connections. A stranger may hold at most
// `perAddress` at once, its network (the /24 of an IPv4 address, the /64 of
// an IPv6 one) at most `perPrefix`, and strangers together all but
// `reserved` of `total`: many hosts of one network, or of many, holding all
// theirs still leave the device room. The device's own addresses (the
// stored CPE address, every address that has been served) count against
// `total` alone, and per address. A connection past its share is refused
// before anything is read from it, and counted.
// Used from the listener's one thread; keepRoomFor() and refused() from any.
class ConnectionGate {
  public:
    ConnectionGate(std::size_t total, std::size_t perAddress, std::size_t perPrefix,
                   std::size_t reserved);

    // Whether a connection from `address` fits its share.
    bool allows(const std::string& address) const;
    // A connection allows() turned away (after anything that could make room).
    void refuse() { ++refused_; }
    // allows(), counting a refusal.
    bool admit(const std::string& address);
    // Counts a connection in; whether it counts as a stranger's, to be
    // handed back when it closes (the address may become known meanwhile).
    bool opened(const std::string& address);
    void closed(const std::string& address, bool stranger);
    std::size_t refused() const { return refused_.load(); }

    // An address the device is known by, from now on.
    void keepRoomFor(const std::string& address);
    bool keepsRoomFor(const std::string& address) const;

    // The network an address counts in: "a.b.c." for IPv4, the first four
    // groups of an IPv6 address; the address itself when it is neither.
    static std::string NetworkOf(const std::string& address);

  private:
    std::size_t total_;
    std::size_t perAddress_;
    std::size_t perPrefix_;
    std::size_t reserved_;
    std::size_t openTotal_ = 0;
    std::size_t openStrangers_ = 0;
    std::unordered_map<std::string, std::size_t> openByAddress_;
    std::unordered_map<std::string, std::size_t> openByNetwork_;  // strangers only
    std::atomic<std::size_t> refused_{0};
    mutable std::mutex keptMutex_;
    std::unordered_set<std::string> kept_;
};

}  // namespace halyard
