#pragma once
// A bounded queue of store jobs shared by a store's threads. Thread-safe.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "server/store.hpp"

namespace Server {

struct StoreJob {
    Store::Mode mode;
    Store::Unit unit;
    Store::Finish finish;
};

class WorkQueue {
public:
    explicit WorkQueue(std::size_t limit) : limit_(limit) {}
    /// Queues `job`; false (and `job` untouched) when `limit` jobs are already waiting or the queue stopped.
    bool Push(StoreJob& job);
    /// Waits for at least one job and takes up to `max`; empty once Stop was called and nothing waits.
    std::vector<StoreJob> Take(std::size_t max);
    /// Jobs waiting now (for the metrics).
    std::size_t size();
    /// Wakes every taker; jobs already queued are still handed out.
    void Stop();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<StoreJob> jobs_;
    std::size_t limit_;
    bool stopping_ = false;
};

/// Calls `job.finish`; an exception there (out of memory while answering) is the end of that
/// answer only, never of the store thread.
inline void FinishJob(StoreJob& job, const Reply* failure) noexcept {
    try {
        job.finish(failure);
    } catch (...) {
    }
}

/// Answers a job that could not be queued, on the caller's thread.
inline void RefuseBusy(StoreJob& job) {
    Reply busy = StorageBusy();
    job.finish(&busy);
}

}  // namespace Server
