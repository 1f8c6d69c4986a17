#include "platform/ads/ad_worker.hpp"

AdWorker::AdWorker() = default;

AdWorker::~AdWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void AdWorker::Post(std::function<void()> job) {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
        unfinished_.fetch_add(1, std::memory_order_relaxed);
    }
    wake_.notify_one();
}

void AdWorker::Flush() {
    // Nearly every frame has nothing outstanding: no lock then. The acquire pairs with the
    // worker's release after a job, so what the job did is visible once the count reads 0.
    if (Idle()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void AdWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) {
            unfinished_.fetch_sub(static_cast<int>(queue_.size()), std::memory_order_relaxed);
            queue_.clear();
            idle_.notify_all();
            return;
        }
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        unfinished_.fetch_sub(1, std::memory_order_release);
        if (queue_.empty()) idle_.notify_all();
    }
}
