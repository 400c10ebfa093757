/*
 * Queues reads under a mutex and writes them on one worker thread that alone owns the ReadHistory;
 * keep wakes the worker, flush waits on idle_, and the destructor lets the worker drain the queue
 * before joining it.
 */
#include "store/HistoryWriter.h"

#include <utility>

namespace halyard {

HistoryWriter::HistoryWriter(std::filesystem::path file, HistoryLimits limits, Warn warn, Kept kept)
    : file_(std::move(file)), warn_(std::move(warn)), kept_(std::move(kept)), limits_(limits) {
    // Started last, once every member the worker touches is set.
    thread_ = std::thread([this] { work(); });
}

HistoryWriter::~HistoryWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the worker cannot test stopping_ and then miss the notify.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void HistoryWriter::keep(KeptReadInfo info, std::vector<KeptRow> rows) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(KeptRead{std::move(info), std::move(rows)});
    }
    wake_.notify_all();
}

void HistoryWriter::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void HistoryWriter::setLimits(const HistoryLimits& limits) {
    std::lock_guard lock(mutex_);
    limits_ = limits;
}

void HistoryWriter::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // An empty queue here means stopping_ is set, so every read handed over is written before
        // the thread ends.
        if (queue_.empty()) return;
        KeptRead read = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // The limits are copied under the lock, and the write runs unlocked, so keep and flush
        // never wait for the disk.
        const HistoryLimits limits = limits_;
        lock.unlock();
        std::string warning;
        std::int64_t id = 0;
        try {
            if (!history_) history_ = std::make_unique<ReadHistory>(file_, limits);
            history_->setLimits(limits);
            id = history_->keep(read.info, read.rows, &warning);
        } catch (const HistoryError& error) {
            warning = error.what();
            // Dropping the history makes the next read open the file again.
            history_.reset();
        }
        if (!warning.empty() && warn_) warn_(warning);
        // An id of 0 means the read was not kept, so kept_ hears nothing.
        if (id != 0 && kept_) {
            read.info.id = id;
            kept_(id, read.info);
        }
        lock.lock();
        busy_ = false;
        // busy_ keeps flush waiting while a popped read is still being written.
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace halyard
