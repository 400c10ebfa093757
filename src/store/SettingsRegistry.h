#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace halyard {

// A store that cannot be opened, is damaged, or cannot be written. Never
// answered by replacing or emptying the file: the operator must know.
class SettingsError : public std::runtime_error {
    using runtime_error::runtime_error;
};

class RegistryWriter;

// The per-user registry hive on one SQLite file: keys holding subkeys and
// named string values. Key paths use backslashes ("Software\\Halyard\\Devices");
// key and value names compare without regard to (ASCII) letter case and keep
// the spelling they were first written with. A key exists while any value
// lives in it or below it, so a missing key simply reads as empty.
class SettingsRegistry {
  public:
    // $XDG_CONFIG_HOME/Corvane/Halyard/settings.sqlite (~/.config when unset).
    static std::filesystem::path defaultPath();

    // Creates missing folders 0700 and a missing file 0600. Throws
    // SettingsError when the file cannot be opened or is not a sound store.
    explicit SettingsRegistry(std::filesystem::path file);
    ~SettingsRegistry();
    SettingsRegistry(const SettingsRegistry&) = delete;
    SettingsRegistry& operator=(const SettingsRegistry&) = delete;

    const std::filesystem::path& path() const { return file_; }

    // Direct subkeys, sorted ignoring case.
    std::vector<std::string> subkeyNames(const std::string& keyPath) const;
    std::optional<std::string> value(const std::string& keyPath, const std::string& name) const;
    // The key's own values in the order they were first written.
    std::vector<std::pair<std::string, std::string>> values(const std::string& keyPath) const;

    // Runs the change in one transaction: all of it is stored, or (on an
    // exception, a failure or a killed process) none of it. Throws SettingsError.
    void write(const std::function<void(RegistryWriter&)>& change);

    // For a store that keeps a table of its own in this file (the devices
    // heard): the rows of a query, each column as text. Parameters are bound,
    // never written into the SQL. Throws SettingsError.
    using Row = std::vector<std::string>;
    std::vector<Row> query(const char* sql, const std::vector<std::string>& parameters,
                           int columns) const;

  private:
    friend class RegistryWriter;
    void open();
    void verify();
    void exec(const char* sql, const char* what);
    [[noreturn]] void fail(const std::string& what) const;
    std::string readContext() const;
    std::string writeContext() const;

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    bool hasTable_ = false;  // false only for a fresh store opened read-only
};

// Handed to SettingsRegistry::write's callback; valid only inside it.
class RegistryWriter {
  public:
    // Removes the key with all its subkeys and values; a missing key is fine.
    void deleteKeyTree(const std::string& keyPath);
    // Creates the key as needed; an existing value keeps its name and position.
    void setValue(const std::string& keyPath, const std::string& name, const std::string& data);
    void deleteValue(const std::string& keyPath, const std::string& name);
    // A statement on a table of the caller's own, parameters bound.
    void execute(const char* sql, const std::vector<std::string>& parameters);

  private:
    friend class SettingsRegistry;
    explicit RegistryWriter(SettingsRegistry& registry) : registry_(registry) {}
    SettingsRegistry& registry_;
};

}  // namespace halyard
