/*
 * Counts the listener's open connections per address and per network and decides whether one more
 * may open, with kept addresses exempt from the per-network and reserved-room limits. A caller
 * checks allows() or admit() and calls opened() once the connection is taken. It then passes
 * opened()'s result back to closed(), so that a close undoes exactly what its open counted.
 */
#include "session/ConnectionGate.h"

#include <arpa/inet.h>

#include <cstdio>

namespace halyard {

namespace {

std::size_t CountOf(const std::unordered_map<std::string, std::size_t>& counts,
                    const std::string& key) {
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

void Decrease(std::unordered_map<std::string, std::size_t>& counts, const std::string& key) {
    const auto it = counts.find(key);
    if (it == counts.end()) return;
    if (--it->second == 0) counts.erase(it);
}

}  // namespace

ConnectionGate::ConnectionGate(std::size_t total, std::size_t perAddress, std::size_t perPrefix,
                               std::size_t reserved)
    : total_(total), perAddress_(perAddress), perPrefix_(perPrefix), reserved_(reserved) {}

std::string ConnectionGate::NetworkOf(const std::string& address) {
    unsigned char bytes[16];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1) {
        char text[16];
        std::snprintf(text, sizeof text, "%u.%u.%u.", bytes[0], bytes[1], bytes[2]);
        return text;
    }
    if (inet_pton(AF_INET6, address.c_str(), bytes) == 1) {
        char text[32];
        std::snprintf(text, sizeof text, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", bytes[0],
                      bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
        return text;
    }
    return address;
}

bool ConnectionGate::allows(const std::string& address) const {
    if (openTotal_ >= total_ || CountOf(openByAddress_, address) >= perAddress_) return false;
    if (keepsRoomFor(address)) return true;
    // With total 10 and reserved 2, seven open strangers give 7 + 2 < 10, so an eighth is let in;
    // with eight open, 10 < 10 fails.
    return openStrangers_ + reserved_ < total_ &&
           CountOf(openByNetwork_, NetworkOf(address)) < perPrefix_;
}

bool ConnectionGate::admit(const std::string& address) {
    if (allows(address)) return true;
    refuse();
    return false;
}

bool ConnectionGate::opened(const std::string& address) {
    ++openTotal_;
    ++openByAddress_[address];
    // Whether the address is kept is settled here and returned, because keepRoomFor() may add the
    // address before the connection closes.
    if (keepsRoomFor(address)) return false;
    ++openStrangers_;
    ++openByNetwork_[NetworkOf(address)];
    return true;
}

void ConnectionGate::closed(const std::string& address, bool stranger) {
    if (openTotal_ > 0) --openTotal_;
    Decrease(openByAddress_, address);
    if (!stranger) return;
    if (openStrangers_ > 0) --openStrangers_;
    Decrease(openByNetwork_, NetworkOf(address));
}

void ConnectionGate::keepRoomFor(const std::string& address) {
    std::lock_guard lock(keptMutex_);
    kept_.insert(address);
}

bool ConnectionGate::keepsRoomFor(const std::string& address) const {
    std::lock_guard lock(keptMutex_);
    return kept_.contains(address);
}

}  // namespace halyard
