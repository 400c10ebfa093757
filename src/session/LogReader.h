#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halyard {

// One row of the connection log's list: the time stamp and the status text.
struct ConnectionLogRow {
    std::string time;
    std::string status;

    bool operator==(const ConnectionLogRow&) const = default;
};

// One top-level item of the operation log's tree: a main line (bold) with its
// detail lines as children, or a detail line that came before any main line
// (not bold, no children).
struct OperationLogItem {
    std::string text;
    bool bold = false;
    std::vector<std::string> children;

    bool operator==(const OperationLogItem&) const = default;
};

// A connection log line split at its first " - "; nothing without one.
std::optional<ConnectionLogRow> ParseConnectionLine(const std::string& line);

// The lines a log gained since `offset`, for a viewer that follows a run.
// Whole lines only: one still being written is read by a later call. A file
// shorter than `offset` was begun anew by the next run: `restarted` is set and
// the lines are the new file's from its start.
struct LogTail {
    std::vector<std::string> lines;  // CR LF or LF removed
    std::uint64_t nextOffset = 0;
    bool restarted = false;
};
LogTail ReadNewLogLines(const std::filesystem::path& file, std::uint64_t offset);

// Each line split at its first " - " (later ones stay in the status); lines
// without one are skipped. A missing or unreadable file gives no rows.
std::vector<ConnectionLogRow> ReadConnectionLog(const std::filesystem::path& file);

// Main lines whole (time stamp included) as bold top-level items; a line that
// begins with a TAB, without that TAB, as the last child of the last main
// line, or at the top level when no main line came yet. A missing or
// unreadable file gives no items.
std::vector<OperationLogItem> ReadOperationLog(const std::filesystem::path& file);

}  // namespace halyard
