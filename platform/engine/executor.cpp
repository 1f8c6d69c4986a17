/*
 * Collects callbacks under a lock and runs them on the draining thread after the lock is released,
 * so a callback may itself call Post without deadlock.
 */
#include "platform/engine/executor.hpp"

void MainLoopExecutor::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(work));
    pending_.store(true, std::memory_order_release);
}

int MainLoopExecutor::DrainQueued() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
        pending_.store(false, std::memory_order_relaxed);
    }
    for (auto& w : batch) w();
    return static_cast<int>(batch.size());
}
