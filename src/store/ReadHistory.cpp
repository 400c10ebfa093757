/*
 * Keeps reads in a SQLite file of its own, storing each distinct row once as a cell that many
 * reads share. keep inserts the read, finds or adds a cell for each row by hash and full
 * comparison, stores the read's cell ids as a delta-encoded blob and stamps reused cells with the
 * read's id; enforceLimits then drops the oldest reads by age and by size. dropThrough deletes
 * reads from the oldest up together with every cell no remaining read holds, then vacuums the
 * freed pages. The constructor opens or creates the file and checks or lays down the schema, so
 * every other call assumes it succeeded.
 */
#include "store/ReadHistory.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "util/AsciiCase.h"
#include "util/XdgPaths.h"

namespace halyard {

namespace {

// "Hlyh" in the file header: a SQLite file of another program is not ours.
constexpr int kApplicationId = 0x486c7968;
// Stored as user_version; prepareSchema refuses a file with any other number rather than migrating
// it.
constexpr int kSchemaVersion = 1;

// A cell's newest read is stored as its id plus this, so the number always
// takes three bytes: a count that grew from one byte to two would make every
// reused cell's row larger, and their pages split, at each new read.
constexpr std::int64_t kLastReadBase = 1 << 16;

// cells_by_hash serves keep's lookup of a row; the two reads indexes serve list, by folded
// identity or by device name, then path.
constexpr const char* kSchema =
    "CREATE TABLE cells ("
    " id INTEGER PRIMARY KEY, hash INTEGER NOT NULL, name BLOB NOT NULL,"
    " value BLOB NOT NULL, type BLOB NOT NULL, flags INTEGER NOT NULL,"
    " notification BLOB NOT NULL, access_list BLOB NOT NULL, last_read INTEGER NOT NULL);"
    "CREATE INDEX cells_by_hash ON cells (hash);"
    "CREATE TABLE reads ("
    " id INTEGER PRIMARY KEY, identity BLOB NOT NULL, identity_fold BLOB NOT NULL,"
    " device_name BLOB NOT NULL, operation BLOB NOT NULL, path BLOB NOT NULL,"
    " data_model_root BLOB NOT NULL, taken_ms INTEGER NOT NULL, complete INTEGER NOT NULL,"
    " row_count INTEGER NOT NULL, raw_bytes INTEGER NOT NULL, stored_bytes INTEGER NOT NULL,"
    " cells BLOB NOT NULL);"
    "CREATE INDEX reads_by_identity ON reads (identity_fold, path);"
    "CREATE INDEX reads_by_device ON reads (device_name, path);";

// selectReads reads these by position, 0 to 9.
constexpr const char* kReadColumns =
    "id, identity, device_name, operation, path, data_model_root, taken_ms, complete,"
    " row_count, raw_bytes";

// One prepared statement; texts are bound as BLOBs with their length, so
// any byte is kept.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql, std::string context)
        : db_(db), context_(std::move(context)) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) raise();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::string_view data) {
        // SQLITE_TRANSIENT has SQLite copy the bytes, so the bound text may go away before step.
        if (sqlite3_bind_blob64(stmt_, index, data.data(), data.size(), SQLITE_TRANSIENT) !=
            SQLITE_OK) {
            raise();
        }
        return *this;
    }
    Statement& bind(int index, std::int64_t number) {
        if (sqlite3_bind_int64(stmt_, index, number) != SQLITE_OK) raise();
        return *this;
    }
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // raise never returns, so no value is needed after it.
        raise();
    }
    void reset() {
        sqlite3_reset(stmt_);
        // Bindings are cleared as well, so a reused statement carries nothing over from the row
        // before.
        sqlite3_clear_bindings(stmt_);
    }
    std::string text(int index) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
        const int size = sqlite3_column_bytes(stmt_, index);
        // An empty BLOB comes back as a null pointer, which gives an empty string.
        return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
    }
    // Points into SQLite's buffer: valid only until the next step, reset or finalize.
    std::string_view view(int index) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
        const int size = sqlite3_column_bytes(stmt_, index);
        return bytes ? std::string_view(bytes, static_cast<std::size_t>(size)) : std::string_view();
    }
    std::int64_t number(int index) const { return sqlite3_column_int64(stmt_, index); }

  private:
    // A damaged file is said so whatever was being done with it: the
    // context names the file and what failed ("The history file F could
    // not be read"), the file part is kept.
    [[noreturn]] void raise() const {
        // Masked to the primary result code, so the comparisons below hold for extended codes too.
        const int code = sqlite3_errcode(db_) & 0xFF;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
            // A context without this phrase is kept whole, since npos takes the full string.
            const auto cut = context_.find(" could not be ");
            throw HistoryError(context_.substr(0, cut) +
                               " is damaged or not a Halyard history; it was left as it is.");
        }
        throw HistoryError(context_ + ": " + sqlite3_errmsg(db_) + ".");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string context_;
};

// FNV-1a over the fields, each preceded by its length, so no two rows that
// differ share their text.
std::uint64_t CellHash(const KeptRow& row) {
    // The FNV-1a 64-bit offset basis; 1099511628211 is its prime.
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](std::string_view text) {
        const std::uint64_t size = text.size();
        // The length goes in as eight bytes, lowest first.
        for (int shift = 0; shift < 64; shift += 8) {
            hash ^= (size >> shift) & 0xFF;
            hash *= 1099511628211ull;
        }
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
    };
    mix(row.name);
    mix(row.value);
    mix(row.type);
    mix(row.notification);
    mix(row.accessList);
    // The writable flag and the known mask go in with the same layout CellFlags uses. A shared
    // hash alone never joins two rows, since keep compares every field.
    hash ^= static_cast<std::uint64_t>(row.writable) | (std::uint64_t{row.known} << 1);
    hash *= 1099511628211ull;
    return hash;
}

std::int64_t CellFlags(const KeptRow& row) {
    // Bit 0 is writable and the known mask sits above it; load splits them again. Example: a
    // writable row with the default known mask 7 gives 1 | 14 = 15.
    return static_cast<std::int64_t>(row.writable) | (std::int64_t{row.known} << 1);
}

// The cell ids of a read, each as the difference from the one before,
// zigzag-folded into a varint: the ids of a read much like the last one
// run on by one, one byte each.
void AppendVarint(std::string& out, std::uint64_t value) {
    // Seven bits per byte, lowest first, with the high bit set on every byte but the last: 300
    // becomes 0xAC 0x02.
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

std::string EncodeCells(const std::vector<std::int64_t>& ids) {
    std::string out;
    out.reserve(ids.size() + 8);
    std::int64_t last = 0;
    for (std::int64_t id : ids) {
        // The first delta is taken from 0, so the first id is stored whole.
        const std::int64_t delta = id - last;
        last = id;
        // Zigzag maps 0, -1, 1, -2 to 0, 1, 2, 3, so a small step either way fits one byte.
        // Example: ids 5, 6, 7 give deltas 5, 1, 1 and bytes 0x0A 0x02 0x02.
        const auto zigzag =
            (static_cast<std::uint64_t>(delta) << 1) ^ static_cast<std::uint64_t>(delta >> 63);
        AppendVarint(out, zigzag);
    }
    return out;
}

// Appends to ids without clearing them; an empty blob gives true with nothing added.
bool DecodeCells(std::string_view blob, std::vector<std::int64_t>& ids) {
    std::int64_t last = 0;
    std::size_t at = 0;
    while (at < blob.size()) {
        std::uint64_t value = 0;
        int shift = 0;
        while (true) {
            // A varint cut off at the blob's end, or longer than 64 bits, makes the whole blob
            // refused.
            if (at >= blob.size() || shift > 63) return false;
            const auto byte = static_cast<unsigned char>(blob[at++]);
            value |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) break;
            shift += 7;
        }
        // Undoes the zigzag, the low bit giving the sign: 2 becomes 1 and 1 becomes -1.
        const auto delta = static_cast<std::int64_t>((value >> 1) ^ (~(value & 1) + 1));
        last += delta;
        ids.push_back(last);
    }
    return true;
}

// Wall-clock milliseconds since the epoch, the unit takenMs is kept in.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::filesystem::path ReadHistory::pathBeside(const std::filesystem::path& settingsFile) {
    // The history lives in the settings file's folder.
    return settingsFile.parent_path() / "history.sqlite";
}

ReadHistory::ReadHistory(std::filesystem::path file, HistoryLimits limits)
    : file_(std::move(file)), limits_(limits) {
    try {
        open();
        prepareSchema();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the handle is closed here;
        // sqlite3_open_v2 can hand back a handle even when it fails.
        sqlite3_close(db_);
        throw;
    }
}

ReadHistory::~ReadHistory() { sqlite3_close(db_); }

void ReadHistory::fail(const std::string& what) const {
    // db_ is null when the failure came before SQLite opened anything.
    const int code = db_ ? sqlite3_errcode(db_) : SQLITE_ERROR;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
        throw HistoryError("The history file " + file_.string() +
                           " is damaged or not a Halyard history; it was left as it is.");
    }
    // what completes the sentence, as in "could not be written".
    throw HistoryError("The history file " + file_.string() + " " + what + ": " +
                       (db_ ? sqlite3_errmsg(db_) : "unknown error") + ".");
}

void ReadHistory::exec(const char* sql, const char* what) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(what);
}

void ReadHistory::open() {
    // The folder must exist before the file can be made in it.
    if (std::error_code error; !CreatePrivateFolders(file_.parent_path(), error)) {
        throw HistoryError("The history folder " + file_.parent_path().string() +
                           " could not be created: " + error.message() + ".");
    }
    // Made here with its mode, never readable by others even for a moment.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The descriptor served only to create the file with mode 0600 and is closed at once; EEXIST
    // means the file is already there and is opened as it stands.
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        throw HistoryError("The history file " + file_.string() +
                           " could not be created: " + std::strerror(errno) + ".");
    }
    // Without SQLITE_OPEN_CREATE, SQLite does not make the file itself with its default mode; a
    // file missing at this point fails to open.
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        fail("could not be opened");
    }
    // Primary codes only, so fail and raise can compare directly with SQLITE_NOTADB and
    // SQLITE_CORRUPT.
    sqlite3_extended_result_codes(db_, 0);
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
}

void ReadHistory::prepareSchema() {
    const std::string context = "The history file " + file_.string() + " could not be read";
    std::int64_t applicationId = 0;
    std::int64_t tables = 0;
    {
        Statement id(db_, "PRAGMA application_id", context);
        if (id.step()) applicationId = id.number(0);
        Statement count(db_, "SELECT count(*) FROM sqlite_master", context);
        if (count.step()) tables = count.number(0);
    }
    // No tables and no application id: a new, empty file. A file with tables but id 0 falls to the
    // next branch and is refused as another program's.
    if (tables == 0 && applicationId == 0) {
        // A new file: incremental vacuum must be chosen before the first table.
        exec("PRAGMA auto_vacuum = INCREMENTAL", "could not be written");
        exec("PRAGMA journal_mode = WAL", "could not be written");
        // The tables are created in one transaction, so a failure while creating them rolls back
        // all of them.
        exec("BEGIN IMMEDIATE", "could not be written");
        if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            fail("could not be written");
        }
        // This stamp is what prepareSchema checks on every later open.
        const std::string stamp = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                                  "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
        exec(stamp.c_str(), "could not be written");
        exec("COMMIT", "could not be written");
    } else if (applicationId != kApplicationId) {
        throw HistoryError("The history file " + file_.string() +
                           " is not a Halyard history (another program's file?); it was left "
                           "as it is.");
    } else {
        Statement version(db_, "PRAGMA user_version", context);
        if (!version.step() || version.number(0) != kSchemaVersion) {
            throw HistoryError("The history file " + file_.string() +
                               " was written by another version of Halyard; it was left as "
                               "it is.");
        }
        exec("PRAGMA journal_mode = WAL", "could not be opened");
    }
    // synchronous is a per-connection setting, so it is set on every open; in WAL mode NORMAL does
    // not sync on each commit.
    exec("PRAGMA synchronous = NORMAL", "could not be opened");
}

std::int64_t ReadHistory::keep(KeptReadInfo info, const std::vector<KeptRow>& rows,
                               std::string* warning) {
    const std::string context = "The history file " + file_.string() + " could not be written";
    // A read without a time is stamped with the moment it is kept.
    if (info.takenMs == 0) info.takenMs = NowMs();
    // IMMEDIATE takes the write lock at the start, so the transaction does not fail later while
    // upgrading a read lock.
    exec("BEGIN IMMEDIATE", "could not be written");
    std::int64_t id = 0;
    try {
        // The read first, so that its new cells are stored with its id as
        // their newest read: a row that grew afterwards would split pages.
        Statement insert(db_,
                         "INSERT INTO reads (identity, identity_fold, device_name, operation, "
                         "path, data_model_root, taken_ms, complete, row_count, raw_bytes, "
                         "stored_bytes, cells) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 0, x'')",
                         context);
        // stored_bytes and cells are placeholders until the read's cells are known.
        insert.bind(1, info.identity)
            .bind(2, FoldAsciiCase(info.identity))
            .bind(3, info.deviceName)
            .bind(4, info.operation)
            .bind(5, info.path)
            .bind(6, info.dataModelRoot)
            .bind(7, info.takenMs)
            .bind(8, std::int64_t{info.complete ? 1 : 0})
            .bind(9, static_cast<std::int64_t>(rows.size()))
            .bind(10, static_cast<std::int64_t>(RawSize(rows)));
        insert.step();
        // The new read's rowid; new and reused cells are both marked with it plus kLastReadBase.
        id = sqlite3_last_insert_rowid(db_);

        Statement find(db_,
                       "SELECT id, name, value, type, flags, notification, access_list "
                       "FROM cells WHERE hash = ?1",
                       context);
        Statement add(db_,
                      "INSERT INTO cells (hash, name, value, type, flags, notification, "
                      "access_list, last_read) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                      context);
        std::vector<std::int64_t> ids;
        ids.reserve(rows.size());
        std::vector<std::int64_t> reused;
        reused.reserve(rows.size());
        std::uint64_t newBytes = 0;
        for (const KeptRow& row : rows) {
            const auto hash = static_cast<std::int64_t>(CellHash(row));
            std::int64_t cell = 0;
            find.bind(1, hash);
            // Rows sharing a hash are told apart by comparing every stored field, so a collision
            // never makes two different rows share a cell.
            while (find.step()) {
                if (find.view(1) == row.name && find.view(2) == row.value &&
                    find.view(3) == row.type && find.number(4) == CellFlags(row) &&
                    find.view(5) == row.notification && find.view(6) == row.accessList) {
                    cell = find.number(0);
                    break;
                }
            }
            // Reset before the next row, whether a match ended the loop or the rows ran out.
            find.reset();
            if (cell == 0) {
                add.bind(1, hash)
                    .bind(2, row.name)
                    .bind(3, row.value)
                    .bind(4, row.type)
                    .bind(5, CellFlags(row))
                    .bind(6, row.notification)
                    .bind(7, row.accessList)
                    .bind(8, id + kLastReadBase);
                add.step();
                add.reset();
                cell = sqlite3_last_insert_rowid(db_);
                // The new cells' texts plus 24 per cell; reused cells add nothing.
                newBytes += row.name.size() + row.value.size() + row.type.size() +
                            row.notification.size() + row.accessList.size() + 24;
            } else {
                reused.push_back(cell);
            }
            ids.push_back(cell);
        }
        const std::string cells = EncodeCells(ids);
        Statement fill(db_, "UPDATE reads SET stored_bytes = ?1, cells = ?2 WHERE id = ?3",
                       context);
        // stored_bytes is what enforceLimits counts on freeing by dropping this read: the new
        // cells, the id blob and 64 more.
        fill.bind(1, static_cast<std::int64_t>(newBytes + cells.size() + 64))
            .bind(2, cells)
            .bind(3, id);
        fill.step();
        // Each cell remembers the newest read that holds it; the reads go
        // oldest first, so a cell whose newest read has gone is held by none.
        // The cells a read reuses mostly run on, so ranges make few updates.
        std::sort(reused.begin(), reused.end());
        reused.erase(std::unique(reused.begin(), reused.end()), reused.end());
        Statement mark(db_, "UPDATE cells SET last_read = ?1 WHERE id BETWEEN ?2 AND ?3", context);
        // Each run of consecutive ids becomes one update: reused ids 3, 4, 5 and 9 give two
        // updates, 3 to 5 and 9 to 9.
        for (std::size_t i = 0; i < reused.size();) {
            std::size_t j = i;
            while (j + 1 < reused.size() && reused[j + 1] == reused[j] + 1) ++j;
            mark.bind(1, id + kLastReadBase).bind(2, reused[i]).bind(3, reused[j]);
            mark.step();
            mark.reset();
            i = j + 1;
        }
        // Commits the read, its new cells and the marks on reused cells together.
        exec("COMMIT", "could not be written");
    } catch (...) {
        // Any failure undoes the whole read; the statements in the try block are finalized before
        // this runs.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Runs after the commit, so the new read counts toward the size and may be dropped itself.
    enforceLimits();
    // The write-ahead log back into the file, so what the file takes on disk
    // is what the history holds; a reader in the way only delays it.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    Statement still(db_, "SELECT 1 FROM reads WHERE id = ?1", context);
    still.bind(1, id);
    // The read did not survive enforceLimits: the caller gets 0 and the warning instead of an id.
    if (!still.step()) {
        if (warning) {
            *warning = "The read is larger than the history may hold (" +
                       std::to_string(limits_.maxBytes / (1024 * 1024)) + " MiB); it was not kept.";
        }
        return 0;
    }
    return id;
}

std::uint64_t ReadHistory::usedBytes() const {
    const std::string context = "The history file " + file_.string() + " could not be read";
    Statement pages(db_,
                    "SELECT (SELECT page_count FROM pragma_page_count()) - "
                    "(SELECT freelist_count FROM pragma_freelist_count()), "
                    "(SELECT page_size FROM pragma_page_size())",
                    context);
    if (!pages.step()) return 0;
    // Pages in use times page size: 1000 pages with 200 free, at 4096 bytes a page, give
    // 3,276,800.
    return static_cast<std::uint64_t>(pages.number(0)) *
           static_cast<std::uint64_t>(pages.number(1));
}

void ReadHistory::dropThrough(std::int64_t id) {
    const std::string context = "The history file " + file_.string() + " could not be written";
    exec("BEGIN IMMEDIATE", "could not be written");
    try {
        // Reads go from the oldest up, never from the middle, which the cell clean-up below relies
        // on.
        Statement drop(db_, "DELETE FROM reads WHERE id <= ?1", context);
        drop.bind(1, id);
        drop.step();
        // A cell's last_read is its newest read's id plus kLastReadBase, so a cell below the
        // smallest remaining id plus the base is held by no read. Example: dropping through 7 with
        // read 8 left removes the cells whose newest read is 7 or older; with no reads left,
        // coalesce gives id + 1 and every such cell goes.
        Statement unused(db_,
                         "DELETE FROM cells WHERE last_read < "
                         "(SELECT coalesce(min(id), ?1 + 1) FROM reads) + ?2",
                         context);
        unused.bind(1, id).bind(2, kLastReadBase);
        unused.step();
        exec("COMMIT", "could not be written");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // With auto_vacuum set to INCREMENTAL, this returns the free pages to the file system, so the
    // file shrinks.
    exec("PRAGMA incremental_vacuum", "could not be written");
}

void ReadHistory::enforceLimits() {
    const std::string context = "The history file " + file_.string() + " could not be read";
    // A limit of 0 or less turns the age limit off.
    if (limits_.maxAgeDays > 0) {
        // Example: 30 days reaches back 2,592,000,000 ms from now.
        const std::int64_t cutoff = NowMs() - limits_.maxAgeDays * 24 * 3600 * 1000;
        // Through the newest read past the age, so reads always go in the
        // order they were kept, whatever the clock did meanwhile.
        Statement old(db_, "SELECT max(id) FROM reads WHERE taken_ms < ?1", context);
        old.bind(1, cutoff);
        if (old.step() && old.number(0) > 0) dropThrough(old.number(0));
    }
    // Each pass measures again, since stored_bytes are estimates and cells are shared.
    for (std::uint64_t used = usedBytes(); used > limits_.maxBytes; used = usedBytes()) {
        // Enough of the oldest reads, by what each brought, to come under
        // the limit; measured again after, since pages are shared.
        Statement oldest(db_, "SELECT id, stored_bytes FROM reads ORDER BY id", context);
        std::uint64_t freed = 0;
        std::int64_t through = 0;
        const std::uint64_t excess = used - limits_.maxBytes;
        // Example: 12 MiB used against a 10 MiB limit: the oldest reads' stored_bytes are summed
        // until they reach 2 MiB, and all of them are dropped in one call.
        while (freed < excess && oldest.step()) {
            through = oldest.number(0);
            freed += static_cast<std::uint64_t>(oldest.number(1));
        }
        // No reads are left to drop, so the loop ends instead of spinning above the limit.
        if (through == 0) break;
        dropThrough(through);
    }
}

std::vector<KeptReadInfo> ReadHistory::selectReads(
    const std::string& where, const std::vector<std::string>& parameters) const {
    // where is spliced into the SQL text; the callers here pass only fixed clauses, and values go
    // in as bound parameters.
    const std::string sql =
        std::string("SELECT ") + kReadColumns + " FROM reads " + where + " ORDER BY id DESC";
    Statement query(db_, sql.c_str(), "The history file " + file_.string() + " could not be read");
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // Bound as BLOBs, which match the BLOB columns byte for byte.
        query.bind(static_cast<int>(i) + 1, parameters[i]);
    }
    std::vector<KeptReadInfo> reads;
    while (query.step()) {
        KeptReadInfo& info = reads.emplace_back();
        info.id = query.number(0);
        info.identity = query.text(1);
        info.deviceName = query.text(2);
        info.operation = query.text(3);
        info.path = query.text(4);
        info.dataModelRoot = query.text(5);
        info.takenMs = query.number(6);
        info.complete = query.number(7) != 0;
        info.rowCount = static_cast<std::size_t>(query.number(8));
        info.rawBytes = static_cast<std::uint64_t>(query.number(9));
    }
    return reads;
}

std::vector<KeptReadInfo> ReadHistory::list(const ReadOwner& owner,
                                            const std::optional<std::string>& path) const {
    std::string where;
    std::vector<std::string> parameters;
    // The folded identity is used when the owner has one, letter case aside; the device name only
    // when it does not.
    if (!owner.identity.empty()) {
        where = "WHERE identity_fold = ?1";
        parameters.push_back(FoldAsciiCase(owner.identity));
    } else {
        where = "WHERE device_name = ?1";
        parameters.push_back(owner.deviceName);
    }
    // An exact path match; without a path every path is listed.
    if (path) {
        where += " AND path = ?2";
        parameters.push_back(*path);
    }
    return selectReads(where, parameters);
}

std::vector<KeptReadInfo> ReadHistory::listAll() const { return selectReads("", {}); }

std::optional<KeptRead> ReadHistory::load(std::int64_t id) const {
    const std::string context = "The history file " + file_.string() + " could not be read";
    const std::vector<KeptReadInfo> found =
        selectReads("WHERE id = CAST(?1 AS INTEGER)", {std::to_string(id)});
    if (found.empty()) return std::nullopt;
    KeptRead read;
    read.info = found.front();
    Statement cellsOf(db_, "SELECT cells FROM reads WHERE id = ?1", context);
    cellsOf.bind(1, id);
    std::vector<std::int64_t> ids;
    // A missing row, or a blob that does not decode, is reported as damage, as is a cell id
    // without a cell below.
    if (!cellsOf.step() || !DecodeCells(cellsOf.view(0), ids)) {
        throw HistoryError("The history file " + file_.string() + " is damaged (read " +
                           std::to_string(id) + ").");
    }
    Statement cell(db_,
                   "SELECT name, value, type, flags, notification, access_list FROM cells "
                   "WHERE id = ?1",
                   context);
    read.rows.reserve(ids.size());
    for (std::int64_t each : ids) {
        cell.bind(1, each);
        if (!cell.step()) {
            throw HistoryError("The history file " + file_.string() + " is damaged (read " +
                               std::to_string(id) + ").");
        }
        KeptRow& row = read.rows.emplace_back();
        row.name = cell.text(0);
        row.value = cell.text(1);
        row.type = cell.text(2);
        const std::int64_t flags = cell.number(3);
        // Splits flags the way CellFlags packed them.
        row.writable = (flags & 1) != 0;
        row.known = static_cast<std::uint8_t>(flags >> 1);
        row.notification = cell.text(4);
        row.accessList = cell.text(5);
        // Reset before the next id is bound.
        cell.reset();
    }
    return read;
}

}  // namespace halyard
