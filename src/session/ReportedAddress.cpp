#include "session/ReportedAddress.h"

#include <charconv>

#include "controls/AsciiCase.h"
#include "devices/ConnectionRequestUrl.h"
#include "session/ConnectionTarget.h"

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
    if (reportedUrl.empty() || profile.CPEAddress.empty()) return {};
    const ConnectionTarget stored = SplitCpeAddress(profile.CPEAddress, profile.CPEPath);
    const std::string storedUrl = DisplayUrl(stored, profile.CPEPort);
    const auto reported = SplitConnectionRequestUrl(reportedUrl);
    if (reported && EqualsIgnoreAsciiCase(reported->address, stored.host) &&
        reported->port == PortNumber(profile.CPEPort)) {
        return {};
    }
    return "The device reports its connection request address as " + reportedUrl +
           "; the stored one is " + storedUrl + ".";
}

}  // namespace halyard
