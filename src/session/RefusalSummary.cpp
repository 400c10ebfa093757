#include "session/RefusalSummary.h"

#include <algorithm>

namespace halyard {

namespace {

constexpr const char* kOtherAddresses = "other addresses";

std::string Grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    for (auto at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

}  // namespace

bool RefusalSummary::note(const std::string& address, Clock::time_point now) {
    auto found = minutes_.find(address);
    if (found == minutes_.end()) {
        const bool followed = minutes_.size() < kAddressesFollowed;
        found = minutes_.try_emplace(followed ? address : kOtherAddresses, Minute{now}).first;
    }
    Minute& minute = found->second;
    // A minute that passed with nothing left to say starts again.
    if (minute.more == 0 && now >= minute.start + kWindow) minute = Minute{now};
    if (minute.lines < kLinesPerMinute) {
        ++minute.lines;
        return true;
    }
    ++minute.more;
    nextDue_ = std::min(nextDue_, minute.start + kWindow);
    return false;
}

std::vector<std::string> RefusalSummary::due(Clock::time_point now, bool all) {
    std::vector<std::string> lines;
    if (!all && now < nextDue_) return lines;
    nextDue_ = Clock::time_point::max();
    for (auto it = minutes_.begin(); it != minutes_.end();) {
        Minute& minute = it->second;
        const bool passed = now >= minute.start + kWindow;
        if (minute.more > 0 && (passed || all)) {
            lines.push_back("Refused " + Grouped(minute.more) +
                            (minute.more == 1 ? " more request from " : " more requests from ") +
                            it->first + " in the last minute");
            minute.more = 0;
        }
        if (passed || all) {
            it = minutes_.erase(it);
            continue;
        }
        if (minute.more > 0) nextDue_ = std::min(nextDue_, minute.start + kWindow);
        ++it;
    }
    return lines;
}

}  // namespace halyard
