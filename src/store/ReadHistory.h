#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/KeptRead.h"

struct sqlite3;

namespace halyard {

// A history file that cannot be opened, is damaged or is not ours, or a
// read that cannot be written. Never answered by replacing the file.
class HistoryError : public std::runtime_error {
    using runtime_error::runtime_error;
};

// How much the history may hold; the oldest reads go first.
struct HistoryLimits {
    static constexpr std::uint64_t kDefaultMaxBytes = 500ull * 1024 * 1024;
    static constexpr std::int64_t kDefaultMaxAgeDays = 730;

    std::uint64_t maxBytes = kDefaultMaxBytes;
    std::int64_t maxAgeDays = kDefaultMaxAgeDays;  // 0: no age limit
};

// Whose reads: a device's identity when it is known (reads follow the
// gateway, whatever it is called), else the stored device's name.
struct ReadOwner {
    std::string identity;
    std::string deviceName;
};

// Every read kept, on a SQLite file of its own beside the settings (0600,
// WAL). A read is a list of cells, each cell one (name, value, type,
// writable, attributes) stored once however many reads hold it, so a read
// that changes little since the last costs a few bytes a row. One thread at
// a time.
class ReadHistory {
  public:
    // history.sqlite in the settings file's folder.
    static std::filesystem::path pathBeside(const std::filesystem::path& settingsFile);

    // Creates the folder 0700 and a missing file 0600. Throws HistoryError,
    // naming the file, when it is not a Halyard history or cannot be opened;
    // the file is then left as it is.
    explicit ReadHistory(std::filesystem::path file, HistoryLimits limits = {});
    ~ReadHistory();
    ReadHistory(const ReadHistory&) = delete;
    ReadHistory& operator=(const ReadHistory&) = delete;

    const std::filesystem::path& path() const { return file_; }
    void setLimits(const HistoryLimits& limits) { limits_ = limits; }

    // Keeps the read, then drops the oldest reads past the limits. Returns
    // its id; 0 when the read alone is larger than the size limit (then
    // `warning` says so). Throws HistoryError.
    std::int64_t keep(KeptReadInfo info, const std::vector<KeptRow>& rows,
                      std::string* warning = nullptr);

    // The owner's reads, newest first; of one path only when given.
    std::vector<KeptReadInfo> list(const ReadOwner& owner,
                                   const std::optional<std::string>& path = std::nullopt) const;
    // Every read, newest first.
    std::vector<KeptReadInfo> listAll() const;
    std::optional<KeptRead> load(std::int64_t id) const;

    // The bytes the file's live pages take.
    std::uint64_t usedBytes() const;
    // Drops reads past the limits now (after they were lowered).
    void enforceLimits();

  private:
    void open();
    void prepareSchema();
    [[noreturn]] void fail(const std::string& what) const;
    void exec(const char* sql, const char* what);
    std::vector<KeptReadInfo> selectReads(const std::string& where,
                                          const std::vector<std::string>& parameters) const;
    void dropThrough(std::int64_t id);

    std::filesystem::path file_;
    HistoryLimits limits_;
    sqlite3* db_ = nullptr;
};

}  // namespace halyard
