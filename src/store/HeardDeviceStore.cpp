/*
 * Keeps one row per device heard in a table of the settings file, keyed by the identity with ASCII
 * case folded, and hands the rows back newest first. record creates the table on its first write,
 * upserts the row with a rising "heard" number and trims the table to the newest
 * kMostHeardDevices. list and find read only when the table exists, so a read never creates it.
 * Both then fill pinnedBy from the stored device profiles as they are at the moment of reading.
 */
#include "store/HeardDeviceStore.h"

#include "store/DeviceProfileStore.h"
#include "util/AsciiCase.h"

namespace halyard {

namespace {

// identity_fold is the primary key, so identities that differ only in ASCII letter case share one
// row; heard orders the rows by when each was last recorded.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS heard_devices ("
    " identity_fold BLOB PRIMARY KEY, identity BLOB NOT NULL,"
    " manufacturer BLOB NOT NULL, oui BLOB NOT NULL, product_class BLOB NOT NULL,"
    " serial_number BLOB NOT NULL, software_version BLOB NOT NULL,"
    " hardware_version BLOB NOT NULL, address BLOB NOT NULL,"
    " connection_request_url BLOB NOT NULL, data_model_root BLOB NOT NULL,"
    " events BLOB NOT NULL, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL,"
    " acs_port BLOB NOT NULL, acs_path BLOB NOT NULL, heard INTEGER NOT NULL)";

// FromRow reads the cells in this order, and kColumnCount must equal the number of names here.
constexpr const char* kColumns =
    "identity, manufacturer, oui, product_class, serial_number, software_version,"
    " hardware_version, address, connection_request_url, data_model_root, events,"
    " first_seen, last_seen, acs_port, acs_path";
constexpr int kColumnCount = 15;

// Text that does not start with a number, or that overflows, gives 0; std::stoll stops at the
// first non-digit, so "12x" gives 12.
std::int64_t Seconds(const std::string& text) {
    try {
        return std::stoll(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// Maps cells by position, so the row must come from a SELECT of kColumns.
HeardDevice FromRow(const SettingsRegistry::Row& row) {
    HeardDevice device;
    device.identity = row[0];
    device.manufacturer = row[1];
    device.oui = row[2];
    device.productClass = row[3];
    device.serialNumber = row[4];
    device.softwareVersion = row[5];
    device.hardwareVersion = row[6];
    device.address = row[7];
    device.connectionRequestUrl = row[8];
    device.dataModelRoot = row[9];
    device.events = row[10];
    device.firstSeen = Seconds(row[11]);
    device.lastSeen = Seconds(row[12]);
    device.acsPort = row[13];
    device.acsPath = row[14];
    return device;
}

// Which stored device pinned each identity: read now, so that a device
// forgotten or renamed since is never named.
void FillPinnedBy(SettingsRegistry& registry, std::vector<HeardDevice>& devices) {
    // Every stored profile is read on each call and matched against every device, so the cost
    // grows with profiles times devices.
    DeviceProfileStore profiles(registry);
    for (const std::string& name : profiles.listDeviceNames()) {
        const std::string pinned = profiles.readDeviceProfile(name).DeviceIdentity;
        if (pinned.empty()) continue;
        for (HeardDevice& device : devices) {
            // Only an unset pinnedBy is filled, so when two profiles pin the same identity the
            // first in listDeviceNames order wins; case is ignored as in the table's key.
            if (device.pinnedBy.empty() && EqualsIgnoreAsciiCase(device.identity, pinned)) {
                device.pinnedBy = name;
            }
        }
    }
}

}  // namespace

bool HeardDeviceStore::hasTable() const {
    return !registry_
                .query(
                    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                    "'heard_devices'",
                    {}, 1)
                .empty();
}

void HeardDeviceStore::record(const HeardDevice& device) {
    // An empty identity would fold to an empty key; such a device is dropped without touching the
    // file.
    if (device.identity.empty()) return;
    registry_.write([&](RegistryWriter& writer) {
        // Created inside the same write, so the first record on a fresh settings file needs no
        // separate setup step.
        writer.execute(kCreateTable, {});
        // ?13 (lastSeen) fills both first_seen and last_seen on insert; the update leaves
        // first_seen out, so the first sighting stays. heard is the current maximum plus one in
        // both cases, so a device heard again moves to the front: with heard values 1 to 5,
        // recording the device at 2 again gives it 6.
        writer.execute(
            "INSERT INTO heard_devices (identity_fold, identity, manufacturer, oui, "
            "product_class, serial_number, software_version, hardware_version, address, "
            "connection_request_url, data_model_root, events, first_seen, last_seen, acs_port, "
            "acs_path, heard) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
            "CAST(?13 AS INTEGER), CAST(?13 AS INTEGER), ?14, ?15, "
            "(SELECT coalesce(max(heard), 0) + 1 FROM heard_devices)) "
            "ON CONFLICT (identity_fold) DO UPDATE SET identity = excluded.identity, "
            "manufacturer = excluded.manufacturer, oui = excluded.oui, "
            "product_class = excluded.product_class, serial_number = excluded.serial_number, "
            "software_version = excluded.software_version, "
            "hardware_version = excluded.hardware_version, address = excluded.address, "
            "connection_request_url = excluded.connection_request_url, "
            "data_model_root = excluded.data_model_root, events = excluded.events, "
            "last_seen = excluded.last_seen, acs_port = excluded.acs_port, "
            "acs_path = excluded.acs_path, heard = excluded.heard",
            {FoldAsciiCase(device.identity), device.identity, device.manufacturer, device.oui,
             device.productClass, device.serialNumber, device.softwareVersion,
             device.hardwareVersion, device.address, device.connectionRequestUrl,
             device.dataModelRoot, device.events, std::to_string(device.lastSeen), device.acsPort,
             device.acsPath});
        // The oldest go: a LAN full of devices, or a peer inventing
        // identities, cannot grow the settings file without end.
        writer.execute(
            "DELETE FROM heard_devices WHERE heard NOT IN "
            "(SELECT heard FROM heard_devices ORDER BY heard DESC LIMIT CAST(?1 AS INTEGER))",
            {std::to_string(kMostHeardDevices)});
    });
}

std::vector<HeardDevice> HeardDeviceStore::list() const {
    std::vector<HeardDevice> devices;
    // record creates the table lazily, so before the first record there is nothing to query.
    if (!hasTable()) return devices;
    const std::string sql =
        std::string("SELECT ") + kColumns + " FROM heard_devices ORDER BY heard DESC";
    for (const auto& row : registry_.query(sql.c_str(), {}, kColumnCount)) {
        devices.push_back(FromRow(row));
    }
    FillPinnedBy(registry_, devices);
    return devices;
}

std::optional<HeardDevice> HeardDeviceStore::find(const std::string& identity) const {
    if (!hasTable()) return std::nullopt;
    const std::string sql =
        std::string("SELECT ") + kColumns + " FROM heard_devices WHERE identity_fold = ?1";
    // Folded the same way record folds it, so a lookup in any letter case finds the row.
    const auto rows = registry_.query(sql.c_str(), {FoldAsciiCase(identity)}, kColumnCount);
    if (rows.empty()) return std::nullopt;
    // Wrapped in a vector so that FillPinnedBy, which works on a list, serves one device too.
    std::vector<HeardDevice> devices{FromRow(rows.front())};
    FillPinnedBy(registry_, devices);
    return devices.front();
}

}  // namespace halyard
