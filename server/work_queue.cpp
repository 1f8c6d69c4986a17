/*
 * Passes jobs from submitting threads to taking threads in first-in, first-out order, with one
 * mutex guarding the deque and the stop flag.
 */
#include "server/work_queue.hpp"

namespace Server {

bool WorkQueue::Push(StoreJob& job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || jobs_.size() >= limit_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

std::size_t WorkQueue::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

std::vector<StoreJob> WorkQueue::Take(std::size_t max) {
    std::vector<StoreJob> out;
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked again after each wake-up, so a spurious one goes back to sleep.
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    while (!jobs_.empty() && out.size() < max) {
        out.push_back(std::move(jobs_.front()));
        jobs_.pop_front();
    }
    return out;
}

void WorkQueue::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

}  // namespace Server
