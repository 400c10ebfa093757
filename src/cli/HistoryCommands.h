#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halyard::cli {

struct CliContext;

struct HistoryOptions {
    std::string device;
    std::optional<std::string> path;
    std::string format = "table";
    std::optional<std::uint64_t> maxMiB;  // set the limits
    std::optional<std::int64_t> maxDays;
};

struct CompareOptionsCli {
    std::string device;
    std::vector<std::int64_t> reads;  // none, A, or A and B
    std::optional<std::string> path;
    std::vector<std::string> files;  // two exports instead of a device's reads
    std::string format = "table";
    bool ignoreCounters = false;
    bool unchanged = false;
};

// halyard-cli history and compare: the reads kept of a device, and the
// differences of two of them or of two exports.
class HistoryCommands {
  public:
    explicit HistoryCommands(CliContext& context) : context_(context) {}

    int history(const HistoryOptions& options);
    // 0 when nothing changed, 1 when something did.
    int compare(const CompareOptionsCli& options);

  private:
    CliContext& context_;
};

}  // namespace halyard::cli
