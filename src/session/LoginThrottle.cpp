/*
 * Counts failed ACS logins per client address, turns them into growing delays, and queues the
 * refusal replies until they are due. The caller calls failed, then hold with that delay added to
 * the clock. It asks nextDue when to wake and calls release to send what is due through the
 * RequestChannel; slowed summarises the counts. Counts are never reset here, and the map and the
 * held list have no locking of their own.
 */
#include "session/LoginThrottle.h"

#include <algorithm>

namespace halyard {

namespace {

constexpr const char* kOtherAddresses = "other addresses";

}  // namespace

LoginThrottle::LoginThrottle(std::chrono::milliseconds firstDelay,
                             std::chrono::milliseconds longestDelay)
    : firstDelay_(firstDelay), longestDelay_(longestDelay) {}

std::chrono::milliseconds LoginThrottle::failed(const std::string& address) {
    auto it = failures_.find(address);
    if (it == failures_.end()) {
        const bool room = failures_.size() < kAddressesFollowed;
        // Once the map holds kAddressesFollowed addresses, each new address is counted under the
        // one shared key, so the map reaches at most one entry past the cap.
        it = failures_.try_emplace(room ? address : kOtherAddresses).first;
    }
    Failures& failures = it->second;
    ++failures.count;
    if (failures.count <= kFreeFailures) return std::chrono::milliseconds{0};
    // Doubling from the first delay; the shift stops growing well before it
    // could overflow.
    const std::size_t doublings = std::min<std::size_t>(failures.count - kFreeFailures - 1, 20);
    // With a first delay of 500 ms and a ceiling of 8000 ms: failures 1 to 3 give 0, then 500,
    // 1000, 2000, 4000, and 8000 from failure 8 on.
    const auto delay = std::min(longestDelay_, firstDelay_ * (std::int64_t{1} << doublings));
    failures.longest = std::max(failures.longest, delay);
    return delay;
}

void LoginThrottle::hold(std::uint64_t id, HttpReply reply, Clock::time_point due) {
    held_.push_back({due, id, std::move(reply)});
}

std::optional<LoginThrottle::Clock::time_point> LoginThrottle::nextDue() const {
    if (held_.empty()) return std::nullopt;
    return std::min_element(held_.begin(), held_.end(),
                            [](const Held& a, const Held& b) { return a.due < b.due; })
        ->due;
}

void LoginThrottle::release(RequestChannel& channel, bool all) {
    const auto now = Clock::now();
    // With all set, every held reply counts as due whatever its time.
    const auto due = [&](const Held& held) { return all || held.due <= now; };
    for (Held& held : held_) {
        // Replies are sent first, then erased; remove_if uses the same predicate with the same
        // now, so exactly the sent entries go.
        if (due(held)) channel.reply(held.id, std::move(held.reply));
    }
    held_.erase(std::remove_if(held_.begin(), held_.end(), due), held_.end());
}

std::vector<LoginThrottle::Slowed> LoginThrottle::slowed() const {
    std::vector<Slowed> slowed;
    for (const auto& [address, failures] : failures_) {
        if (failures.count <= kFreeFailures) continue;
        // refusals counts only the failures past the free ones, that is, those that were given a
        // delay.
        slowed.push_back({address, failures.count - kFreeFailures, failures.longest});
    }
    std::sort(slowed.begin(), slowed.end(),
              [](const Slowed& a, const Slowed& b) { return a.address < b.address; });
    return slowed;
}

}  // namespace halyard
