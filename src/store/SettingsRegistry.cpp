#include "store/SettingsRegistry.h"
#include "util/XdgPaths.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace halyard {

namespace {

// Registry names fold letter case; text here is 8-bit, so ASCII letters fold.
std::string Fold(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const std::string fa = Fold(a), fb = Fold(b);
    return fa != fb ? fa < fb : a < b;
}

// Every key strictly below `folded` has a folded path in [folded + "\", folded + "]"),
// since ']' follows '\' in byte order. An empty path is the root: all keys.
std::pair<std::string, std::string> SubtreeRange(const std::string& folded) {
    if (folded.empty()) return {"", ""};
    return {folded + "\\", folded + "]"};
}

// One prepared statement; texts are bound as BLOBs with their length so any
// byte (NUL included) is stored and read back unchanged.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql, std::string context)
        : db_(db), context_(std::move(context)) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) raise();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& data) {
        // data() is never null, so an empty text binds as an empty BLOB, not NULL.
        if (sqlite3_bind_blob(stmt_, index, data.data(), static_cast<int>(data.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            raise();
        }
        return *this;
    }
    // True while a row is available.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        raise();
    }
    std::string column(int index) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
        const int size = sqlite3_column_bytes(stmt_, index);
        return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
    }

  private:
    [[noreturn]] void raise() const {
        throw SettingsError(context_ + ": " + sqlite3_errmsg(db_) + ".");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string context_;
};

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS registry_values ("
    " ordinal INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key_path BLOB NOT NULL, key_fold BLOB NOT NULL,"
    " name BLOB NOT NULL, name_fold BLOB NOT NULL,"
    " data BLOB NOT NULL,"
    " UNIQUE (key_fold, name_fold))";

}  // namespace

std::filesystem::path SettingsRegistry::defaultPath() {
    return HalyardConfigFolder() / "settings.sqlite";
}

SettingsRegistry::SettingsRegistry(std::filesystem::path file) : file_(std::move(file)) {
    try {
        open();
        verify();
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SettingsRegistry::~SettingsRegistry() { sqlite3_close(db_); }

void SettingsRegistry::fail(const std::string& what) const {
    throw SettingsError("The settings store " + file_.string() + " " + what + ": " +
                        (db_ ? sqlite3_errmsg(db_) : "unknown error") + ".");
}

void SettingsRegistry::open() {
    if (std::error_code error; !CreatePrivateFolders(file_.parent_path(), error)) {
        throw SettingsError("The settings folder " + file_.parent_path().string() +
                            " could not be created: " + error.message() + ".");
    }
    // Created here rather than by SQLite so the file is never readable by others,
    // not even for a moment; SQLite gives its journal the same mode.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        throw SettingsError("The settings store " + file_.string() +
                            " could not be created: " + std::strerror(errno) + ".");
    }
    // No SQLITE_OPEN_CREATE: an existing store is opened, never replaced.
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        fail("could not be opened");
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
}

// A damaged or foreign file is reported before anything could write to it.
void SettingsRegistry::verify() {
    const std::string context =
        "The settings store " + file_.string() + " is damaged or not a settings store";
    try {
        Statement check(db_, "PRAGMA quick_check", context);
        if (!check.step() || check.column(0) != "ok") {
            throw SettingsError(context + ".");
        }
    } catch (const SettingsError&) {
        // Locked by another program past the busy timeout: a sound store
        // must not be called damaged, or the operator may delete it.
        const int code = sqlite3_errcode(db_);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) fail("is in use by another program");
        throw;
    }
    Statement table(db_,
                    "SELECT count(*), count(CASE WHEN name = 'registry_values' THEN 1 END) "
                    "FROM sqlite_master",
                    context);
    const bool read = table.step();
    const bool empty = read && table.column(0) == "0";
    hasTable_ = read && table.column(1) != "0";
    // Another program's database is left as it is: no table of ours is
    // added to it. An empty file is a store that holds nothing yet; its
    // table comes with the first write, so a read never writes.
    const std::string foreign = file_.string() + " is not a Halyard settings file.";
    if (!hasTable_ && !empty) throw SettingsError(foreign);
    if (!hasTable_) return;
    try {
        // Fails at once if the table is not ours.
        Statement probe(db_,
                        "SELECT ordinal, key_path, key_fold, name, name_fold, data "
                        "FROM registry_values LIMIT 0",
                        context);
        probe.step();
    } catch (const SettingsError&) {
        throw SettingsError(foreign);
    }
}

void SettingsRegistry::exec(const char* sql, const char* what) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(what);
}

std::string SettingsRegistry::readContext() const {
    return "The settings store " + file_.string() + " could not be read";
}

std::vector<std::string> SettingsRegistry::subkeyNames(const std::string& keyPath) const {
    std::vector<std::string> names;
    if (!hasTable_) return names;
    const auto [low, high] = SubtreeRange(Fold(keyPath));
    Statement query(db_,
                    "SELECT key_path FROM registry_values "
                    "WHERE key_fold >= ?1 AND (?2 = x'' OR key_fold < ?2) ORDER BY ordinal",
                    readContext());
    query.bind(1, low).bind(2, high);
    std::unordered_set<std::string> seen;
    while (query.step()) {
        // The spelling of the oldest value below a subkey is the one it was created with.
        const std::string path = query.column(0);
        const std::string rest = path.substr(low.size());
        const std::string name = rest.substr(0, rest.find('\\'));
        if (!name.empty() && seen.insert(Fold(name)).second) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

std::optional<std::string> SettingsRegistry::value(const std::string& keyPath,
                                                   const std::string& name) const {
    if (!hasTable_) return std::nullopt;
    Statement query(db_, "SELECT data FROM registry_values WHERE key_fold = ?1 AND name_fold = ?2",
                    readContext());
    query.bind(1, Fold(keyPath)).bind(2, Fold(name));
    if (!query.step()) return std::nullopt;
    return query.column(0);
}

std::vector<std::pair<std::string, std::string>> SettingsRegistry::values(
    const std::string& keyPath) const {
    std::vector<std::pair<std::string, std::string>> result;
    if (!hasTable_) return result;
    Statement query(db_,
                    "SELECT name, data FROM registry_values WHERE key_fold = ?1 ORDER BY ordinal",
                    readContext());
    query.bind(1, Fold(keyPath));
    while (query.step()) result.emplace_back(query.column(0), query.column(1));
    return result;
}

void SettingsRegistry::write(const std::function<void(RegistryWriter&)>& change) {
    if (sqlite3_db_readonly(db_, "main") == 1) {
        throw SettingsError("The settings store " + file_.string() +
                            " is read-only; nothing was saved.");
    }
    // IMMEDIATE takes the write lock up front, so a concurrent writer waits
    // here instead of failing half-way through the change.
    exec("BEGIN IMMEDIATE", "could not be written");
    try {
        exec(kCreateTable, "could not be written");
        hasTable_ = true;
        RegistryWriter writer(*this);
        change(writer);
        exec("COMMIT", "could not be written");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::string SettingsRegistry::writeContext() const {
    return "The settings store " + file_.string() + " could not be written";
}

void RegistryWriter::deleteKeyTree(const std::string& keyPath) {
    const std::string folded = Fold(keyPath);
    const auto [low, high] = SubtreeRange(folded);
    Statement remove(registry_.db_,
                     "DELETE FROM registry_values "
                     "WHERE key_fold = ?1 OR (key_fold >= ?2 AND (?3 = x'' OR key_fold < ?3))",
                     registry_.writeContext());
    remove.bind(1, folded).bind(2, low).bind(3, high);
    remove.step();
}

void RegistryWriter::setValue(const std::string& keyPath, const std::string& name,
                              const std::string& data) {
    Statement upsert(registry_.db_,
                     "INSERT INTO registry_values (key_path, key_fold, name, name_fold, data) "
                     "VALUES (?1, ?2, ?3, ?4, ?5) "
                     "ON CONFLICT (key_fold, name_fold) DO UPDATE SET data = excluded.data",
                     registry_.writeContext());
    upsert.bind(1, keyPath).bind(2, Fold(keyPath)).bind(3, name).bind(4, Fold(name)).bind(5, data);
    upsert.step();
}

std::vector<SettingsRegistry::Row> SettingsRegistry::query(
    const char* sql, const std::vector<std::string>& parameters, int columns) const {
    std::vector<Row> rows;
    Statement statement(db_, sql, readContext());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        statement.bind(static_cast<int>(i) + 1, parameters[i]);
    }
    while (statement.step()) {
        Row& row = rows.emplace_back();
        for (int column = 0; column < columns; ++column) row.push_back(statement.column(column));
    }
    return rows;
}

void RegistryWriter::execute(const char* sql, const std::vector<std::string>& parameters) {
    Statement statement(registry_.db_, sql, registry_.writeContext());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        statement.bind(static_cast<int>(i) + 1, parameters[i]);
    }
    while (statement.step()) {
    }
}

void RegistryWriter::deleteValue(const std::string& keyPath, const std::string& name) {
    Statement remove(registry_.db_,
                     "DELETE FROM registry_values WHERE key_fold = ?1 AND name_fold = ?2",
                     registry_.writeContext());
    remove.bind(1, Fold(keyPath)).bind(2, Fold(name));
    remove.step();
}

}  // namespace halyard
