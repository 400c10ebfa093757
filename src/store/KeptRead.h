#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halyard {

// One row of a kept read, or of an export read back. A field that the read
// did not carry (no attributes asked for, a file without a Type column) is
// not "known" and takes no part in a comparison.
struct KeptRow {
    static constexpr std::uint8_t kValueKnown = 1;
    static constexpr std::uint8_t kWritableKnown = 2;
    static constexpr std::uint8_t kTypeKnown = 4;
    static constexpr std::uint8_t kAttributesKnown = 8;

    std::string name;
    std::string value;
    std::string type;          // xsi:type as last reported; may be empty
    std::string notification;  // "off", "passive", "active", a number, or empty
    std::string accessList;
    bool writable = false;
    std::uint8_t known = kValueKnown | kWritableKnown | kTypeKnown;

    bool operator==(const KeptRow&) const = default;
};

// What a kept read was: whose, what was asked, when, and whether it finished.
struct KeptReadInfo {
    std::int64_t id = 0;
    std::string identity;    // "OUI-ProductClass-SerialNumber"; may be empty
    std::string deviceName;  // the stored device it was read for
    std::string operation;   // "read", "statistics", "attributes", "read with attributes"
    std::string path;        // the partial path or name asked for
    std::string dataModelRoot;
    std::int64_t takenMs = 0;  // milliseconds since the epoch
    bool complete = true;      // false: stopped before the session finished
    std::size_t rowCount = 0;
    std::uint64_t rawBytes = 0;  // the rows' texts, as a plain copy would hold them
};

struct KeptRead {
    KeptReadInfo info;
    std::vector<KeptRow> rows;
};

// The bytes of the rows' texts: what a plain copy of the read would cost.
std::uint64_t RawSize(const std::vector<KeptRow>& rows);

}  // namespace halyard
