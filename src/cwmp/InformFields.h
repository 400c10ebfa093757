#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cwmp/DataModelRoot.h"

namespace halyard {

// Who an Inform says it comes from. Every text is the device's own, cut to
// kLongestInformText bytes and with control characters replaced, so it can
// be logged, stored and shown as it is.
struct InformDetails {
    bool wellFormed = false;  // false: nothing below could be read
    std::string manufacturer;
    std::string oui;
    std::string productClass;
    std::string serialNumber;
    std::vector<std::string> events;  // EventCodes in the order sent, at most kMostInformEvents
    std::string softwareVersion;
    std::string hardwareVersion;
    std::string connectionRequestUrl;  // up to kLongestInformUrl; "" when longer
    DataModelRoot root = DataModelRoot::Unknown;

    // TR-069's own form: "OUI-ProductClass-SerialNumber", or
    // "OUI-SerialNumber" without a product class; empty without a serial
    // number, as such a device cannot be told from another.
    std::string identity() const;
    bool hasEvent(std::string_view code) const;
    // "6 CONNECTION REQUEST, 2 PERIODIC"
    std::string eventsText() const;
};

inline constexpr std::size_t kLongestInformText = 256;
inline constexpr std::size_t kMostInformEvents = 32;
inline constexpr std::size_t kLongestInformUrl = 2048;
inline constexpr std::string_view kConnectionRequestEvent = "6 CONNECTION REQUEST";

// Reads the DeviceId, EventCodes and a few parameters of an Inform by their
// local names, whatever prefix the device writes.
InformDetails ReadInformDetails(std::string_view informBody);

// Whether two identities name the same device (letter case aside: an OUI is
// hexadecimal, written either way).
bool SameDeviceIdentity(std::string_view a, std::string_view b);

}  // namespace halyard
