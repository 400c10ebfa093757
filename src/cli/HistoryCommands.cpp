/*
 * Implements the history and compare commands over the read history kept beside the settings file.
 * history may first rewrite and enforce the history limits, then lists one device's kept reads as
 * a table, csv or json. compare loads either two kept reads of a device, chosen by ID or by path,
 * or two exported files. It diffs their rows with CompareReads and prints the changes. Device
 * arguments become a ReadOwner through OwnerOf, and a HistoryError from the store becomes
 * kExitStore.
 */
#include "cli/HistoryCommands.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "cli/CliContext.h"
#include "cli/DeviceStore.h"
#include "cli/ExitCodes.h"
#include "cli/JsonText.h"
#include "cli/TerminalText.h"
#include "cli/TimeText.h"
#include "results/ResultsExport.h"
#include "store/HistorySettings.h"
#include "store/ReadComparison.h"
#include "store/ReadHistory.h"
#include "util/DelimitedText.h"

namespace halyard::cli {

namespace {

// An export larger than this is no export of ours (the rows of one run are
// capped well below it), and is not read into memory.
constexpr std::uintmax_t kMostExportBytes = 2ull * 1024 * 1024 * 1024;

// Pads every cell but the last to its column's widest display width plus two spaces, then trims
// trailing spaces. The number of columns is taken from the first row.
void WriteAligned(std::ostream& out, const std::vector<std::vector<std::string>>& cells) {
    if (cells.empty()) return;
    std::vector<std::size_t> widths(cells.front().size(), 0);
    for (const auto& row : cells) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
        }
    }
    for (const auto& row : cells) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - DisplayWidth(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << '\n';
    }
}

// Joins the fields with the separator, each passed through AppendDelimitedField, and ends the line
// with CR LF for csv and tsv alike.
void WriteDelimited(std::ostream& out, const std::vector<std::string>& fields, char separator) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += separator;
        AppendDelimitedField(line, fields[i], separator);
    }
    out << line << "\r\n";
}

// The device's reads are those of its identity when it has one pinned, else
// those kept under its name; a name that is no stored device is taken as an
// identity (a gateway since removed from the list).
ReadOwner OwnerOf(CliContext& context, const std::string& device) {
    // Without a settings file no name can be stored, so the argument is taken as it stands.
    if (std::filesystem::exists(context.settingsPath)) {
        DeviceStore store(context.settingsPath);
        if (const auto stored = store.find(device)) {
            // The owner is the stored profile's DeviceIdentity, which may be empty, paired with
            // the stored name.
            return {store.profiles().readDeviceProfile(*stored).DeviceIdentity, *stored};
        }
    }
    // Both identity and name are the argument as given.
    return {device, device};
}

std::filesystem::path HistoryPath(const CliContext& context) {
    return ReadHistory::pathBeside(context.settingsPath);
}

// Default limits apply when there is no settings file to read them from.
HistoryLimits Limits(const CliContext& context) {
    if (!std::filesystem::exists(context.settingsPath)) return {};
    DeviceStore store(context.settingsPath);
    return ReadHistoryLimits(store.registry());
}

std::string State(const KeptReadInfo& info) { return info.complete ? "complete" : "incomplete"; }

// "read 12 of 2026-12-14 19:01:02 (InternetGatewayDevice.Time.)"
std::string Describe(const KeptReadInfo& info) {
    // takenMs is in milliseconds, so it is divided by 1000 to get seconds for TimeText; an
    // incomplete read is marked inside the parentheses.
    return "read " + std::to_string(info.id) + " of " + TimeText(info.takenMs / 1000, false) +
           " (" + info.path + (info.complete ? "" : ", incomplete") + ")";
}

// An absent row, as on one side of an add or a remove, shows as empty. The value is shown when
// known, otherwise the notification. When value and attributes are both known and a notification
// is set, it follows in braces: value 1 with notification 2 gives "1 {2}".
std::string ShownValue(const std::optional<KeptRow>& row) {
    if (!row) return {};
    std::string text = (row->known & KeptRow::kValueKnown) != 0 ? row->value : row->notification;
    if ((row->known & KeptRow::kValueKnown) != 0 && (row->known & KeptRow::kAttributesKnown) != 0 &&
        !row->notification.empty()) {
        text += " {" + row->notification + "}";
    }
    return Printable(text);
}

// "old -> new", with the type and the writable mark where they changed.
std::string ChangeText(const RowChange& change) {
    // Added, removed and unchanged rows show one side only; Changed falls through to the arrow
    // form below.
    switch (change.kind) {
        case ChangeKind::Added:
            return ShownValue(change.after);
        case ChangeKind::Removed:
        case ChangeKind::Unchanged:
            return ShownValue(change.kind == ChangeKind::Removed ? change.before : change.after);
        case ChangeKind::Changed:
            break;
    }
    std::string before = ShownValue(change.before);
    std::string after = ShownValue(change.after);
    // Type and writable marks are added to both sides only when that property changed, so a plain
    // value change reads just "old -> new".
    if (change.typeChanged) {
        before += " [" + Printable(change.before->type) + "]";
        after += " [" + Printable(change.after->type) + "]";
    }
    if (change.writableChanged) {
        before += change.before->writable ? " (writable)" : " (read-only)";
        after += change.after->writable ? " (writable)" : " (read-only)";
    }
    return before + " -> " + after;
}

// The table is for reading: control characters are shown, never obeyed,
// wherever it goes; csv, tsv and json carry the bytes exactly.
void WriteChanges(std::ostream& out, const std::vector<RowChange>& changes,
                  const std::string& format) {
    // csv and tsv differ only in their separator; both use the DifferenceHeaders and
    // DifferenceCells columns.
    if (format == "csv" || format == "tsv") {
        const char separator = format == "csv" ? ',' : '\t';
        WriteDelimited(out, DifferenceHeaders(), separator);
        for (const RowChange& change : changes) {
            WriteDelimited(out, DifferenceCells(change), separator);
        }
        return;
    }
    if (format == "json") {
        // Keys are matched to DifferenceCells by position, so their order must follow the order of
        // the cells.
        const std::vector<std::string> keys = {
            "change",  "name",        "oldValue",    "newValue",        "oldType",
            "newType", "oldWritable", "newWritable", "oldNotification", "newNotification"};
        std::string text = "[";
        for (std::size_t i = 0; i < changes.size(); ++i) {
            if (i > 0) text += ",";
            const auto cells = DifferenceCells(changes[i]);
            text += "{";
            for (std::size_t k = 0; k < keys.size(); ++k) {
                if (k > 0) text += ",";
                AppendJsonString(text, keys[k]);
                text += ":";
                AppendJsonString(text, cells[k]);
            }
            text += "}";
        }
        out << text << "]\n";
        return;
    }
    std::vector<std::vector<std::string>> cells;
    for (const RowChange& change : changes) {
        // The table has three columns: the change kind, the parameter name and the ChangeText.
        cells.push_back({ChangeKindName(change.kind), Printable(change.name), ChangeText(change)});
    }
    WriteAligned(out, cells);
}

// Unchanged rows are not counted, so a list holding only unchanged rows still gives "No
// differences.".
std::string Summary(const std::vector<RowChange>& changes) {
    std::size_t added = 0, removed = 0, changed = 0;
    for (const RowChange& change : changes) {
        added += change.kind == ChangeKind::Added;
        removed += change.kind == ChangeKind::Removed;
        changed += change.kind == ChangeKind::Changed;
    }
    if (added + removed + changed == 0) return "No differences.";
    return std::to_string(changed) + " changed, " + std::to_string(added) + " added, " +
           std::to_string(removed) + " removed.";
}

// Fills rows from one export file, or sets *error and returns false. The size is checked before
// reading, so an oversized file is never loaded. The separator is a comma when ExportFormatFor
// classes the file as csv, and a tab otherwise.
bool ReadExport(const std::filesystem::path& file, std::vector<KeptRow>& rows, std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        *error = file.string() + " cannot be read: " + ec.message() + ".";
        return false;
    }
    if (size > kMostExportBytes) {
        *error = file.string() + " is too large to be an export.";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        *error = file.string() + " cannot be read.";
        return false;
    }
    const char separator = ExportFormatFor(file, kCsvFilter) == ExportFormat::Csv ? ',' : '\t';
    std::string why;
    // why explains the parse failure and is wrapped with the file name.
    if (!RowsFromExport(text, separator, rows, &why)) {
        *error = file.string() + " is not an export of results: " + why + ".";
        return false;
    }
    return true;
}

}  // namespace

// When --max-size or --max-age is given, the stored limits are updated first and printed. The
// current limits are read and only the given option is overwritten, so the other one keeps its
// value. With no DEVICE that is all; otherwise, and without limit options, a DEVICE is required.
int HistoryCommands::history(const HistoryOptions& options) {
    if (options.maxMiB || options.maxDays) {
        DeviceStore store(context_.settingsPath);
        HistoryLimits limits = ReadHistoryLimits(store.registry());
        // MiB to bytes: 500 gives 524288000.
        if (options.maxMiB) limits.maxBytes = *options.maxMiB * 1024 * 1024;
        if (options.maxDays) limits.maxAgeDays = *options.maxDays;
        WriteHistoryLimits(store.registry(), limits);
        // Lowered limits take effect now, not at the next read.
        if (std::filesystem::exists(HistoryPath(context_))) {
            try {
                // A failure here only warns, since the new limits are already saved.
                ReadHistory(HistoryPath(context_), limits).enforceLimits();
            } catch (const HistoryError& error) {
                context_.err << "Warning: " << error.what() << std::endl;
            }
        }
        context_.out << "History limits: " << limits.maxBytes / (1024 * 1024) << " MiB, "
                     << (limits.maxAgeDays > 0 ? std::to_string(limits.maxAgeDays) + " days"
                                               : std::string("no age limit"))
                     << "." << std::endl;
        if (options.device.empty()) return kExitSuccess;
    }
    if (options.device.empty()) {
        context_.err << "Error: Name a DEVICE whose reads to list." << std::endl;
        return kExitUsage;
    }
    const ReadOwner owner = OwnerOf(context_, options.device);
    std::vector<KeptReadInfo> reads;
    // No history file yet means an empty list, not an error.
    if (std::filesystem::exists(HistoryPath(context_))) {
        try {
            reads = ReadHistory(HistoryPath(context_), Limits(context_)).list(owner, options.path);
        } catch (const HistoryError& error) {
            context_.err << "Error: " << error.what() << std::endl;
            return kExitStore;
        }
    }
    if (options.format == "json") {
        std::string text = "[";
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const KeptReadInfo& read = reads[i];
            if (i > 0) text += ",";
            // json and csv give the time of the read in UTC.
            text += "{\"id\":" + std::to_string(read.id) + ",\"taken\":";
            AppendJsonString(text, TimeText(read.takenMs / 1000, true));
            text += ",\"identity\":";
            AppendJsonString(text, read.identity);
            text += ",\"device\":";
            AppendJsonString(text, read.deviceName);
            text += ",\"operation\":";
            AppendJsonString(text, read.operation);
            text += ",\"path\":";
            AppendJsonString(text, read.path);
            text += ",\"dataModelRoot\":";
            AppendJsonString(text, read.dataModelRoot);
            text += ",\"rows\":" + std::to_string(read.rowCount) +
                    ",\"complete\":" + (read.complete ? "true" : "false") + "}";
        }
        context_.out << text << "]" << std::endl;
    } else if (options.format == "csv") {
        WriteDelimited(context_.out, {"ID", "Taken", "Operation", "Path", "Rows", "State"}, ',');
        for (const KeptReadInfo& read : reads) {
            WriteDelimited(context_.out,
                           {std::to_string(read.id), TimeText(read.takenMs / 1000, true),
                            read.operation, read.path, std::to_string(read.rowCount), State(read)},
                           ',');
        }
    } else {
        std::vector<std::vector<std::string>> cells = {
            {"ID", "Taken", "Operation", "Path", "Rows", "State"}};
        for (const KeptReadInfo& read : reads) {
            cells.push_back({std::to_string(read.id), TimeText(read.takenMs, false), read.operation,
                             Printable(read.path), std::to_string(read.rowCount), State(read)});
        }
        // With no reads, only a note goes to err and the exit is still a success; the header row
        // is not printed.
        if (reads.empty()) {
            context_.err << "No reads kept for " << Printable(options.device) << "." << std::endl;
        } else {
            WriteAligned(context_.out, cells);
        }
    }
    context_.out.flush();
    return context_.out ? kExitSuccess : kExitOutput;
}

// Fills the before and after rows from two export files or two kept reads, compares them, and
// exits kExitChanged when AnyDifference finds a change, kExitSuccess when it finds none, or with
// an error code. Two READS are compared as given. One READ is compared with the newest read of its
// own path. With none, the two newest reads are compared, of --path or else of the newest read's
// path.
int HistoryCommands::compare(const CompareOptionsCli& options) {
    CompareOptions compare;
    compare.ignoreCounters = options.ignoreCounters;
    compare.keepUnchanged = options.unchanged;
    std::vector<KeptRow> before, after;
    std::string heading;
    if (!options.files.empty()) {
        // --files excludes every device selector, so the two modes never mix.
        if (!options.device.empty() || !options.reads.empty() || options.path) {
            context_.err << "Error: --files compares two exports; name no DEVICE, READS or --path "
                            "with it."
                         << std::endl;
            return kExitUsage;
        }
        std::string error;
        // The first file that fails stops the check, and its message is the one reported.
        if (!ReadExport(options.files[0], before, &error) ||
            !ReadExport(options.files[1], after, &error)) {
            context_.err << "Error: " << error << std::endl;
            return kExitUsage;
        }
        heading = options.files[0] + " -> " + options.files[1];
    } else {
        if (options.device.empty()) {
            context_.err << "Error: Name a DEVICE, or give --files A.csv B.csv." << std::endl;
            return kExitUsage;
        }
        const ReadOwner owner = OwnerOf(context_, options.device);
        // Without a history file no read can be found, so this is a usage error here rather than
        // an empty result.
        if (!std::filesystem::exists(HistoryPath(context_))) {
            context_.err << "Error: No reads kept for " << Printable(options.device) << "."
                         << std::endl;
            return kExitUsage;
        }
        try {
            ReadHistory history(HistoryPath(context_), Limits(context_));
            // The choices below treat all.front() and ofPath[0] as the newest reads, so list must
            // return the owner's reads newest first.
            const std::vector<KeptReadInfo> all = history.list(owner);
            auto owned = [&all](std::int64_t id) -> const KeptReadInfo* {
                for (const KeptReadInfo& read : all) {
                    if (read.id == id) return &read;
                }
                return nullptr;
            };
            std::int64_t a = 0, b = 0;
            // Every given ID must be one of this device's reads, so a read of another device
            // cannot be named.
            for (std::int64_t id : options.reads) {
                if (!owned(id)) {
                    context_.err << "Error: Read " << id << " is not one of "
                                 << Printable(options.device) << "'s reads (see history)."
                                 << std::endl;
                    return kExitUsage;
                }
            }
            if (options.reads.size() == 2) {
                a = options.reads[0];
                b = options.reads[1];
            } else {
                std::string path;
                if (options.reads.size() == 1) {
                    // Non-null, because the ID passed the ownership check above.
                    path = owned(options.reads[0])->path;
                } else if (options.path) {
                    path = *options.path;
                } else if (!all.empty()) {
                    // With no --path this is the path of the newest read overall; with no reads at
                    // all it stays empty and matches nothing.
                    path = all.front().path;
                }
                std::vector<KeptReadInfo> ofPath;
                for (const KeptReadInfo& read : all) {
                    if (read.path == path) ofPath.push_back(read);
                }
                if (options.reads.size() == 1) {
                    a = options.reads[0];
                    // ofPath holds at least the named read, so front() exists; it is the newest
                    // read of that path.
                    b = ofPath.front().id;
                    if (a == b) {
                        context_.err << "Error: Read " << a << " is the newest read of "
                                     << Printable(path) << "; name the read to compare it with."
                                     << std::endl;
                        return kExitUsage;
                    }
                } else if (ofPath.size() < 2) {
                    context_.err << "Error: Fewer than two reads of "
                                 << Printable(path.empty() ? "any path" : path) << " are kept for "
                                 << Printable(options.device) << "." << std::endl;
                    return kExitUsage;
                } else {
                    // The second-newest read is before and the newest is after: reads 7, 5 and 3
                    // of one path give 5 -> 7.
                    a = ofPath[1].id;
                    b = ofPath[0].id;
                }
            }
            const auto first = history.load(a);
            const auto second = history.load(b);
            before = first->rows;
            after = second->rows;
            // Both paths are passed to the comparison, and they can differ when two IDs of
            // different paths were named.
            compare.beforePath = first->info.path;
            compare.afterPath = second->info.path;
            heading = Describe(first->info) + " -> " + Describe(second->info);
        } catch (const HistoryError& error) {
            context_.err << "Error: " << error.what() << std::endl;
            return kExitStore;
        }
    }
    const std::vector<RowChange> changes = CompareReads(before, after, compare);
    // Only the table gets the heading and summary line, so csv, tsv and json output carries just
    // the changes.
    if (options.format == "table") {
        context_.out << Printable(heading) << ": " << Summary(changes) << '\n';
    }
    WriteChanges(context_.out, changes, options.format);
    context_.out.flush();
    // An output failure takes precedence over the result of the comparison.
    if (!context_.out) return kExitOutput;
    return AnyDifference(changes) ? kExitChanged : kExitSuccess;
}

}  // namespace halyard::cli
