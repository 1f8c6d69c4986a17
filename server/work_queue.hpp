#pragma once
// A bounded queue of jobs shared by a store's threads. Thread-safe.
#include <algorithm>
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
    int home = -1;  // StoreOptions::handOutHome of the submitting thread
};

template <class Job>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t limit) : limit_(limit) {}
    /// Queues `job`; false (and `job` untouched) when `limit` jobs are already waiting or the queue stopped.
    bool Push(Job& job) {
        bool wake;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ || jobs_.size() >= limit_) return false;
            jobs_.push_back(std::move(job));
            // A taker only sleeps on an empty queue, so while no more jobs wait than takers sleep,
            // each job may be the one a sleeper waits for; past that every sleeper has been woken
            // and takes jobs until none are left. The writer is woken once per batch, not per job.
            wake = jobs_.size() <= sleepers_;
        }
        if (wake) wake_.notify_one();
        return true;
    }
    /// Waits for at least one job and takes up to `max`; empty once Stop was called and nothing waits.
    std::vector<Job> Take(std::size_t max) {
        std::vector<Job> out;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_ && jobs_.empty()) {
            ++sleepers_;
            wake_.wait(lock);
            --sleepers_;
        }
        out.reserve(std::min(max, jobs_.size()));
        while (!jobs_.empty() && out.size() < max) {
            out.push_back(std::move(jobs_.front()));
            jobs_.pop_front();
        }
        return out;
    }
    /// Takes up to `max` of the jobs waiting now, without waiting.
    std::vector<Job> TryTake(std::size_t max) {
        std::vector<Job> out;
        std::lock_guard<std::mutex> lock(mutex_);
        out.reserve(std::min(max, jobs_.size()));
        while (!jobs_.empty() && out.size() < max) {
            out.push_back(std::move(jobs_.front()));
            jobs_.pop_front();
        }
        return out;
    }
    /// Jobs waiting now (for the metrics).
    std::size_t size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_.size();
    }
    /// Wakes every taker; jobs already queued are still handed out.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::size_t limit_;
    std::size_t sleepers_ = 0;  // takers waiting in Take
    bool stopping_ = false;
};

using WorkQueue = BoundedQueue<StoreJob>;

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
