#pragma once

#include <cstddef>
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
    std::string type;  // "xsd:string", "xsd:unsignedInt", ...; empty for objects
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

    std::vector<ModelEntry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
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
