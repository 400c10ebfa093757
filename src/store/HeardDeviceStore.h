#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/SettingsRegistry.h"

namespace halyard {

// One device that informed on an ACS port, as its last Inform showed it.
struct HeardDevice {
    std::string identity;  // "OUI-ProductClass-SerialNumber", the key
    std::string manufacturer;
    std::string oui;
    std::string productClass;
    std::string serialNumber;
    std::string softwareVersion;
    std::string hardwareVersion;
    std::string address;               // the peer's address
    std::string connectionRequestUrl;  // as the device reported it
    std::string dataModelRoot;         // "InternetGatewayDevice." or "Device."
    std::string events;                // the last Inform's EventCodes, ", " between them
    std::int64_t firstSeen = 0;        // seconds since the epoch
    std::int64_t lastSeen = 0;
    // The ACS port and path the device reached us on, for a device made from it.
    std::string acsPort;
    std::string acsPath;
    // The stored device whose DeviceIdentity names it; read, never written.
    std::string pinnedBy;

    bool operator==(const HeardDevice&) const = default;
};

// The devices heard, a table of its own in the settings file: one row per
// identity, the newest kMostHeardDevices kept.
class HeardDeviceStore {
  public:
    static constexpr std::size_t kMostHeardDevices = 1000;

    explicit HeardDeviceStore(SettingsRegistry& registry) : registry_(registry) {}

    // Adds the device or updates its row (its first sighting kept); a device
    // without an identity is not kept. Throws SettingsError.
    void record(const HeardDevice& device);
    // Newest first, each with the stored device that pinned it.
    std::vector<HeardDevice> list() const;
    // By identity, letter case aside.
    std::optional<HeardDevice> find(const std::string& identity) const;

  private:
    bool hasTable() const;

    SettingsRegistry& registry_;
};

}  // namespace halyard
