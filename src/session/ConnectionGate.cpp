#include "session/ConnectionGate.h"

namespace halyard {

ConnectionGate::ConnectionGate(std::size_t total, std::size_t perAddress)
    : total_(total), perAddress_(perAddress) {}

bool ConnectionGate::admit(const std::string& address) {
    const auto it = openByAddress_.find(address);
    const std::size_t fromAddress = it == openByAddress_.end() ? 0 : it->second;
    if (openTotal_ < total_ && fromAddress < perAddress_) return true;
    ++refused_;
    return false;
}

void ConnectionGate::opened(const std::string& address) {
    ++openTotal_;
    ++openByAddress_[address];
}

void ConnectionGate::closed(const std::string& address) {
    if (openTotal_ > 0) --openTotal_;
    const auto it = openByAddress_.find(address);
    if (it == openByAddress_.end()) return;
    if (--it->second == 0) openByAddress_.erase(it);
}

}  // namespace halyard
