/*
 * Keeps the parameter tree as a vector in the order entries were added, plus a name-to-position
 * index, and supplies the checks the simulator applies to names, types and values. Adding a
 * parameter or object first appends any missing ancestor objects, so every object precedes what it
 * holds. Inserting an instance or removing a subtree shifts positions, so both rebuild the whole
 * index and then recount the table's NumberOfEntries. Pointers from find, value and the collect
 * functions point into the vector and stay valid only until the next add or remove.
 */
#include "sim/DataModel.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace halyard {

namespace {

// Bare names, compared after StripXsd; each one has its own branch in IsValidValueForType.
constexpr std::array<std::string_view, 9> kKnownTypes = {"string",   "int",          "unsignedInt",
                                                         "long",     "unsignedLong", "boolean",
                                                         "dateTime", "base64",       "hexBinary"};

std::string_view StripXsd(std::string_view type) {
    if (type.starts_with("xsd:")) type.remove_prefix(4);
    return type;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

template <typename T>
bool ParsesAs(std::string_view text) {
    // from_chars rejects a leading '+', so it is dropped here. A '-' stays in text for from_chars
    // and is skipped only in the digit check. "+42" parses as 42 and "-7" as -7 for signed types,
    // while " 7", "-" and "7e2" fail.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (!AllDigits(digits)) return false;
    T parsed{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // ec also reports overflow, so "4294967296" fails for uint32.
    return ec == std::errc() && end == text.data() + text.size();
}

bool IsDigitAt(std::string_view text, std::size_t pos) {
    return pos < text.size() && text[pos] >= '0' && text[pos] <= '9';
}

// YYYY-MM-DDTHH:MM:SS, then optional fraction and zone ("Z" or +hh:mm).
bool IsDateTime(std::string_view text) {
    // A 'd' means one digit and any other character must match exactly. Only the shape is checked,
    // so a month of 13 still passes.
    static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < kPattern.size()) return false;
    for (std::size_t i = 0; i < kPattern.size(); ++i) {
        if (kPattern[i] == 'd' ? !IsDigitAt(text, i) : text[i] != kPattern[i]) return false;
    }
    std::string_view rest = text.substr(kPattern.size());
    if (rest.starts_with(".")) {
        // n counts the dot and the digits after it: ".123Z" gives n = 4 and leaves "Z", while a
        // bare "." fails.
        std::size_t n = 1;
        while (IsDigitAt(rest, n)) ++n;
        if (n == 1) return false;
        rest.remove_prefix(n);
    }
    if (rest.empty() || rest == "Z") return true;
    // A zone is exactly six characters, a sign and then hh:mm: "+01:00" passes, but "+0100" and
    // "+1:00" fail.
    return rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && IsDigitAt(rest, 1) &&
           IsDigitAt(rest, 2) && rest[3] == ':' && IsDigitAt(rest, 4) && IsDigitAt(rest, 5);
}

// Checks characters only, with line breaks allowed. Padding position and length are not checked,
// and "" passes.
bool IsBase64(std::string_view text) {
    for (char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '+' || c == '/' || c == '=' || c == '\n' || c == '\r';
        if (!ok) return false;
    }
    return true;
}

bool IsHex(std::string_view text) {
    // Two digits per byte, so an odd length fails; "" passes as zero bytes.
    if (text.size() % 2 != 0) return false;
    for (char c : text) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!ok) return false;
    }
    return true;
}

// XML 1.0 cannot carry most control characters, so no value may hold them.
bool IsXmlSafeText(std::string_view text) {
    // Using unsigned char keeps bytes 0x80 and up, such as UTF-8, from reading as negative and
    // failing.
    for (unsigned char c : text) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

bool IsDirectChild(std::string_view parent, std::string_view name) {
    // name must extend parent, and the remainder may hold a dot only at its end. Under "A.", both
    // "A.B" and "A.B." qualify but "A.B.C" does not. With an empty parent, only top-level names
    // qualify.
    if (name.size() <= parent.size() || !name.starts_with(parent)) return false;
    std::string_view rest = name.substr(parent.size());
    std::size_t dot = rest.find('.');
    return dot == std::string_view::npos || dot == rest.size() - 1;
}

// The table `path` is an instance of, when it is one.
std::optional<std::string> TableOf(std::string_view path) {
    // An instance path ends in a dot, and rfind from size - 2 skips that dot to find the one
    // before the number.
    if (path.size() < 2 || path.back() != '.') return std::nullopt;
    const std::size_t dot = path.rfind('.', path.size() - 2);
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view number = path.substr(dot + 1, path.size() - dot - 2);
    // "X.PortMapping.3." gives number "3" and table "X.PortMapping.". "X.PortMapping." gives
    // "PortMapping", which is not digits, so the result is nullopt.
    if (number.empty() || !AllDigits(number)) return std::nullopt;
    return std::string(path.substr(0, dot + 1));
}

}  // namespace

std::string RootObjectOf(const DataModel& model) {
    if (model.empty() || !model.entries().front().object) return "InternetGatewayDevice.";
    return model.entries().front().name;
}

bool IsKnownType(std::string_view type) {
    std::string_view bare = StripXsd(type);
    for (auto known : kKnownTypes) {
        if (bare == known) return true;
    }
    return false;
}

// The type is not checked here: "int" and "xsd:int" both give "xsd:int", and an unknown name is
// prefixed too.
std::string NormalizedType(std::string_view type) { return "xsd:" + std::string(StripXsd(type)); }

bool IsValidValueForType(std::string_view type, std::string_view value) {
    // The control-character check comes first and applies to every type, strings included.
    if (!IsXmlSafeText(value)) return false;
    std::string_view bare = StripXsd(type);
    if (bare == "string") return true;
    // Running AllDigits before ParsesAs rejects any sign for unsigned types, so "+5" fails even
    // though ParsesAs alone would accept it.
    if (bare == "unsignedInt") return AllDigits(value) && ParsesAs<std::uint32_t>(value);
    if (bare == "int") return ParsesAs<std::int32_t>(value);
    if (bare == "unsignedLong") return AllDigits(value) && ParsesAs<std::uint64_t>(value);
    if (bare == "long") return ParsesAs<std::int64_t>(value);
    if (bare == "boolean") {
        return value == "0" || value == "1" || value == "true" || value == "false";
    }
    if (bare == "dateTime") return IsDateTime(value);
    if (bare == "base64") return IsBase64(value);
    if (bare == "hexBinary") return IsHex(value);
    return false;
}

bool IsSecretParameter(std::string_view name) {
    // A case-sensitive suffix test: "...ConnectionRequestPassword" and "...KeyPassphrase" are
    // secret, but "UserInterface.PasswordRequired" is not.
    for (std::string_view end : {"Password", "Passphrase", "PreSharedKey", "WEPKey"}) {
        if (name.ends_with(end)) return true;
    }
    return false;
}

std::string_view ReportedValue(const ModelEntry& entry) {
    // The view refers into entry.value, so it is good only while that entry is unchanged.
    return IsSecretParameter(entry.name) ? std::string_view() : std::string_view(entry.value);
}

bool IsValidEntryName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    // Starting previous at '.' also rejects a name that begins with a dot. A dot after a dot
    // fails, and a trailing dot is allowed for objects: "A..B" fails, "A.B." passes.
    char previous = '.';
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
        if (c == '.') {
            if (previous == '.') return false;
        } else if (!word) {
            return false;
        }
        previous = c;
    }
    return true;
}

void DataModel::addParameter(const std::string& name, const std::string& value,
                             const std::string& type, bool writable) {
    // An existing entry is updated in place, keeping its position, notification and access list.
    if (auto it = index_.find(name); it != index_.end()) {
        ModelEntry& entry = entries_[it->second];
        entry.value = value;
        entry.type = type;
        entry.writable = writable;
        return;
    }
    // Ancestors go in first, so they get lower positions than the new entry.
    ensureAncestors(name);
    index_.emplace(name, entries_.size());
    entries_.push_back(ModelEntry{name, false, writable, value, type, 0, {}});
}

void DataModel::addObject(const std::string& name, bool writable) {
    if (auto it = index_.find(name); it != index_.end()) {
        entries_[it->second].writable = writable;
        return;
    }
    ensureAncestors(name);
    index_.emplace(name, entries_.size());
    entries_.push_back(ModelEntry{name, true, writable, {}, {}, 0, {}});
}

// Adds the missing objects above `name`, outermost first, so every object is
// listed before what it holds.
void DataModel::ensureAncestors(const std::string& name) {
    // Skips the last character so that an object's own trailing dot is not taken as a parent
    // boundary. For "A.B.C." the loop finds "A.B." and then "A.", and the reversed loop adds "A."
    // first.
    std::size_t searchEnd = name.size() >= 2 ? name.size() - 2 : 0;
    std::vector<std::string> missing;
    while (true) {
        std::size_t dot = name.rfind('.', searchEnd);
        if (dot == std::string::npos) break;
        std::string parent = name.substr(0, dot + 1);
        // An existing ancestor already has its own ancestors, so the walk can stop there.
        if (index_.contains(parent)) break;
        missing.push_back(std::move(parent));
        // A dot at position 0 would make dot - 1 wrap around.
        if (dot == 0) break;
        searchEnd = dot - 1;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        index_.emplace(*it, entries_.size());
        entries_.push_back(ModelEntry{*it, true, false, {}, {}, 0, {}});
    }
}

void DataModel::addTable(const std::string& path, std::vector<ModelEntry> defaults) {
    addObject(path, true);
    // Replaces any earlier template, so instance numbers restart at 1.
    tables_[path] = TableTemplate{std::move(defaults), 1};
    updateCount(path);
}

bool DataModel::isTable(std::string_view path) const { return tables_.contains(std::string(path)); }

std::uint32_t DataModel::addInstance(const std::string& tablePath) {
    TableTemplate& table = tables_.at(tablePath);
    // Numbers are never reused: after adding instances 1 to 3 and removing 2, the next instance is
    // 4.
    const std::uint32_t number = table.nextInstance++;
    const std::string instance = tablePath + std::to_string(number) + ".";
    std::vector<ModelEntry> added;
    added.push_back(ModelEntry{instance, true, true, {}, {}, 0, {}});
    for (ModelEntry entry : table.defaults) {
        entry.name = instance + entry.name;
        added.push_back(std::move(entry));
    }
    // After the table's last entry, where a device lists its instances.
    std::size_t at = index_.at(tablePath) + 1;
    while (at < entries_.size() && entries_[at].name.starts_with(tablePath)) ++at;
    // With the table at position 10 and instance 1 filling 11 to 19, instance 2 goes in at 20. The
    // scan stops at the first name outside the table, and "X.PortMappingNumberOfEntries" does not
    // start with "X.PortMapping.".
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at),
                    std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    // The insert shifts every later entry, so every stored position after it is stale.
    rebuildIndex();
    updateCount(tablePath);
    return number;
}

bool DataModel::isInstance(std::string_view path) const {
    const auto table = TableOf(path);
    return table && tables_.contains(*table) && find(path);
}

bool DataModel::removeObject(const std::string& path) {
    const ModelEntry* self = find(path);
    if (!self || !self->object) return false;
    // The trailing dot in path limits the prefix match: "T.1." removes "T.1.Enable" but not
    // "T.10.Enable".
    std::erase_if(entries_, [&](const ModelEntry& entry) { return entry.name.starts_with(path); });
    rebuildIndex();
    if (const auto table = TableOf(path); table && tables_.contains(*table)) updateCount(*table);
    return true;
}

void DataModel::rebuildIndex() {
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].name, i);
}

void DataModel::updateCount(const std::string& tablePath) {
    const std::string count = tablePath.substr(0, tablePath.size() - 1) + "NumberOfEntries";
    std::size_t instances = 0;
    for (const ModelEntry& entry : entries_) {
        // Counts only direct instances. "X.PortMapping.1." counts toward "X.PortMapping.", while a
        // nested "X.PortMapping.1.Sub.2." belongs to "X.PortMapping.1.Sub.".
        if (entry.object && entry.name.size() > tablePath.size() &&
            entry.name.starts_with(tablePath) && TableOf(entry.name) == tablePath) {
            ++instances;
        }
    }
    // An existing count keeps its position; a missing one is appended as a read-only unsignedInt.
    if (find(count)) {
        setValue(count, std::to_string(instances));
    } else {
        addParameter(count, std::to_string(instances), "xsd:unsignedInt", false);
    }
}

void DataModel::reserveMore(std::size_t extra) {
    entries_.reserve(entries_.size() + extra);
    index_.reserve(entries_.size() + extra);
}

const ModelEntry* DataModel::find(std::string_view name) const {
    // The map key is std::string, so each lookup copies the view into one.
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

ModelEntry* DataModel::find(std::string_view name) {
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

const std::string* DataModel::value(std::string_view name) const {
    const ModelEntry* entry = find(name);
    return entry && !entry->object ? &entry->value : nullptr;
}

// Neither type nor writability is checked here, so callers validate first.
bool DataModel::setValue(std::string_view name, const std::string& value) {
    ModelEntry* entry = find(name);
    if (!entry || entry->object) return false;
    entry->value = value;
    return true;
}

bool DataModel::collectNames(const std::string& path, bool nextLevel,
                             std::vector<const ModelEntry*>& out) const {
    if (path.empty()) {
        for (const auto& entry : entries_) {
            // An empty path with nextLevel lists only top-level names, such as the root object.
            if (!nextLevel || IsDirectChild("", entry.name)) out.push_back(&entry);
        }
        return true;
    }
    const ModelEntry* self = find(path);
    if (!self) return false;
    // A parameter path yields only itself, whatever nextLevel says.
    if (!self->object) {
        out.push_back(self);
        return true;
    }
    // The full listing puts the object itself first; the next-level listing leaves it out.
    if (!nextLevel) out.push_back(self);
    for (const auto& entry : entries_) {
        if (&entry == self) continue;
        // Both tests walk the model in order, so objects come before their contents in out.
        bool below = nextLevel ? IsDirectChild(path, entry.name) : entry.name.starts_with(path);
        if (below) out.push_back(&entry);
    }
    return true;
}

bool DataModel::collectValues(const std::string& name, std::vector<const ModelEntry*>& out) const {
    if (!name.empty()) {
        const ModelEntry* self = find(name);
        if (!self) return false;
        if (!self->object) {
            out.push_back(self);
            return true;
        }
    }
    for (const auto& entry : entries_) {
        // For an object name this collects all parameters below it at any depth; an empty name
        // collects every parameter.
        if (!entry.object && entry.name.starts_with(name)) out.push_back(&entry);
    }
    return true;
}

}  // namespace halyard
