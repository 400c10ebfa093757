#include "session/ReportedAddress.h"

#include <charconv>

#include "session/ConnectionTarget.h"
#include "store/ConnectionRequestUrl.h"
#include "util/AsciiCase.h"

namespace halyard {

namespace {

// The stored port as a number's text ("07547" is 7547); empty when it is no port.
std::string PortNumber(std::string_view text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1 || value > 65535) return {};
    return std::to_string(value);
}

}  // namespace

std::string ReportedAddressNote(const std::string& reportedUrl, const DeviceProfile& profile) {
    // Without an address and port stored there is nothing to compare with (the
    // address is looked up anew for every run, or the device is only listened for).
    const std::string storedPort = PortNumber(profile.CPEPort);
    if (reportedUrl.empty() || profile.CPEAddress.empty() || storedPort.empty()) return {};
    const ConnectionTarget stored = SplitCpeAddress(profile.CPEAddress, profile.CPEPath);
    const std::string storedUrl = DisplayUrl(stored, profile.CPEPort);
    const auto reported = SplitConnectionRequestUrl(reportedUrl);
    if (reported && EqualsIgnoreAsciiCase(reported->address, stored.host) &&
        reported->port == storedPort) {
        return {};
    }
    return "The device reports its connection request address as " + reportedUrl +
           "; the stored one is " + storedUrl + ".";
}

}  // namespace halyard
