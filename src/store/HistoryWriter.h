#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/ReadHistory.h"

namespace halyard {

// Keeps reads on a thread of its own, so the operator waiting for the rows
// never waits for the history. A history that cannot be opened or written
// is told to `warn` (on that thread) and the read goes on unkept; the file
// is opened again for the next read, so one that was mended is used.
class HistoryWriter {
  public:
    using Warn = std::function<void(const std::string& message)>;
    using Kept = std::function<void(std::int64_t id, const KeptReadInfo& info)>;

    HistoryWriter(std::filesystem::path file, HistoryLimits limits, Warn warn, Kept kept = {});
    // Finishes the reads handed over, then stops.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    void keep(KeptReadInfo info, std::vector<KeptRow> rows);
    // Waits until every read handed over has been written or refused.
    void flush();
    void setLimits(const HistoryLimits& limits);

  private:
    void work();

    std::filesystem::path file_;
    Warn warn_;
    Kept kept_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    HistoryLimits limits_;
    std::deque<KeptRead> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::unique_ptr<ReadHistory> history_;  // the worker's alone
    std::thread thread_;
};

}  // namespace halyard
