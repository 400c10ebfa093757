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

std::vector<ConnectionLogRow> ReadConnectionLog(const std::filesystem::path& file) {
    std::vector<ConnectionLogRow> rows;
    ForEachLine(file, [&rows](std::string& line) {
        const auto split = line.find(" - ");
        if (split == std::string::npos) return;
        rows.push_back({line.substr(0, split), line.substr(split + 3)});
    });
    return rows;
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
