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

// The path a request goes to: none is "/", as on the wire.
std::string WirePath(std::string path) { return path.empty() ? "/" : path; }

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
        reported->port == storedPort && reported->path == WirePath(stored.requestPath)) {
        return {};
    }
    return "The device reports its connection request address as " + reportedUrl +
           "; the stored one is " + storedUrl + ".";
}

std::string NotFoundPathHint(const DeviceProfile& profile) {
    const auto reported = SplitConnectionRequestUrl(profile.ReportedConnectionRequestURL);
    if (!reported) return {};
    const std::string storedPath =
        WirePath(SplitCpeAddress(profile.CPEAddress, profile.CPEPath).requestPath);
    if (reported->path == storedPath) return {};
    return "The device last reported its connection request address as " +
           profile.ReportedConnectionRequestURL + ", with the path " + reported->path +
           "; the request went to " + storedPath +
           ". Take the reported address with halyard-cli device set NAME "
           "--cpe-address-from-last-inform, or enter the path in the CPE page's \"CPE Path\".";
}

}  // namespace halyard
