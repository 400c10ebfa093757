#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halyard {

// One entry of the simulated data model: an object (name ends in ".") or a
// parameter with its value and xsd type.
struct ModelEntry {
    std::string name;
    bool object = false;
    bool writable = false;
    std::string value;
    std::string type;                     // "xsd:string", "xsd:unsignedInt", ...; empty for objects
    int notification = 0;                 // 0 off, 1 passive, 2 active
    std::vector<std::string> accessList;  // who besides the ACS may write it
};

// A multi-instance object: the parameters each new instance starts with,
// named below the instance ("Enable", "Stats.Bytes").
struct TableTemplate {
    std::vector<ModelEntry> defaults;
    std::uint32_t nextInstance = 1;
};

// The device's parameter tree, kept in insertion order (the order a real
// device reports) with a name index so lookups stay O(1) at 100,000 entries.
class DataModel {
  public:
    // Adds a parameter and any missing ancestor objects; replaces an existing one.
    void addParameter(const std::string& name, const std::string& value, const std::string& type,
                      bool writable);
    // Adds an object (name ending in ".") and any missing ancestors.
    void addObject(const std::string& name, bool writable = false);

    // Declares the object `path` ("...PortMapping.") a table whose instances
    // the ACS adds and deletes, each starting with `defaults`.
    void addTable(const std::string& path, std::vector<ModelEntry> defaults);
    bool isTable(std::string_view path) const;
    // A new instance of the table, listed after the table's last entry and
    // counted in its NumberOfEntries parameter; its number.
    std::uint32_t addInstance(const std::string& tablePath);
    // Whether `path` is an instance of a table ("...PortMapping.3.").
    bool isInstance(std::string_view path) const;
    // Removes the object `path` and all below it, and counts it out of its
    // table's NumberOfEntries; false when there is no such object.
    bool removeObject(const std::string& path);

    // Room for `extra` more entries, so large models grow without rehashing.
    void reserveMore(std::size_t extra);

    const ModelEntry* find(std::string_view name) const;
    ModelEntry* find(std::string_view name);
    const std::string* value(std::string_view name) const;
    bool setValue(std::string_view name, const std::string& value);

    const std::vector<ModelEntry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // What GetParameterNames lists; an empty path means the whole tree.
    // Returns false when the path names nothing in the model.
    bool collectNames(const std::string& path, bool nextLevel,
                      std::vector<const ModelEntry*>& out) const;
    // The parameters (no objects) a GetParameterValues name stands for.
    bool collectValues(const std::string& name, std::vector<const ModelEntry*>& out) const;

  private:
    void ensureAncestors(const std::string& name);
    void rebuildIndex();
    // The table's count parameter: "X.PortMapping." -> "X.PortMappingNumberOfEntries".
    void updateCount(const std::string& tablePath);

    std::vector<ModelEntry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
    std::unordered_map<std::string, TableTemplate> tables_;
};

// The root object the model's names begin with: "InternetGatewayDevice." or
// "Device." (the first entry, as a model starts with its root).
std::string RootObjectOf(const DataModel& model);

// Whether `value` is a valid lexical form of the xsd `type`.
bool IsValidValueForType(std::string_view type, std::string_view value);
// Whether `type` is one the simulator knows ("xsd:" prefix optional).
bool IsKnownType(std::string_view type);
// "unsignedInt" -> "xsd:unsignedInt"; known types only.
std::string NormalizedType(std::string_view type);
// Whether reads of this parameter return "" whatever it holds, as TR-098
// asks of passwords and keys.
bool IsSecretParameter(std::string_view name);
// The value a read reports: the stored one, or "" for a secret.
std::string_view ReportedValue(const ModelEntry& entry);

// A parameter or object name: dot-separated non-empty parts of [A-Za-z0-9_-].
bool IsValidEntryName(std::string_view name);

}  // namespace halyard
