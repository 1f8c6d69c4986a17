#include "platform/engine/executor.hpp"

void MainLoopExecutor::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(work));
}

int MainLoopExecutor::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& w : batch) w();
    return static_cast<int>(batch.size());
}
