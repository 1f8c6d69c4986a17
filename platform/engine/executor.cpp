#include "platform/engine/executor.hpp"

void MainLoopExecutor::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(work));
    pending_.store(true, std::memory_order_release);
}

int MainLoopExecutor::Drain() {
    // Most frames have nothing queued: look before taking the lock. Work posted after this look
    // runs on the next frame, as work posted during the drain does.
    if (!pending_.load(std::memory_order_acquire)) return 0;
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
        pending_.store(false, std::memory_order_relaxed);
    }
    for (auto& w : batch) w();
    return static_cast<int>(batch.size());
}
