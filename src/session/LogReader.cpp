#include "session/LogReader.h"

#include <cstdint>
#include <fstream>

namespace halyard {

namespace {

// Calls `onLine` with every line of `file`, its CR LF or LF removed. Reads
// line by line, so time and memory grow with the file, whatever its shape.
template <typename OnLine>
void ForEachLine(const std::filesystem::path& file, OnLine onLine) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        onLine(line);
    }
}

}  // namespace

std::optional<ConnectionLogRow> ParseConnectionLine(const std::string& line) {
    const auto split = line.find(" - ");
    if (split == std::string::npos) return std::nullopt;
    return ConnectionLogRow{line.substr(0, split), line.substr(split + 3)};
}

std::vector<ConnectionLogRow> ReadConnectionLog(const std::filesystem::path& file) {
    std::vector<ConnectionLogRow> rows;
    ForEachLine(file, [&rows](std::string& line) {
        if (auto row = ParseConnectionLine(line)) rows.push_back(std::move(*row));
    });
    return rows;
}

LogTail ReadNewLogLines(const std::filesystem::path& file, std::uint64_t offset) {
    LogTail tail;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return tail;
    const auto size = static_cast<std::uint64_t>(in.tellg());
    if (size < offset) {
        tail.restarted = true;
        offset = 0;
    }
    tail.nextOffset = offset;
    in.seekg(static_cast<std::streamoff>(offset));
    std::string line;
    // Up to the size seen now: what the run writes meanwhile waits its turn.
    while (tail.nextOffset < size && std::getline(in, line)) {
        if (in.eof()) break;  // no line end yet: still being written
        tail.nextOffset += line.size() + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        tail.lines.push_back(std::move(line));
    }
    return tail;
}

std::vector<OperationLogItem> ReadOperationLog(const std::filesystem::path& file) {
    std::vector<OperationLogItem> items;
    // Index of the last main line; detail lines before the first one stand alone.
    std::size_t lastMain = SIZE_MAX;
    ForEachLine(file, [&](std::string& line) {
        if (!line.empty() && line.front() == '\t') {
            std::string detail = line.substr(1);
            if (lastMain == SIZE_MAX) {
                items.push_back({std::move(detail), false, {}});
            } else {
                items[lastMain].children.push_back(std::move(detail));
            }
            return;
        }
        lastMain = items.size();
        items.push_back({std::move(line), true, {}});
    });
    return items;
}

}  // namespace halyard
