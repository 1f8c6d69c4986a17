// The ads SDK's worker where the page has no threads: jobs wait in the queue and run, in order,
// when the SDK flushes the worker (once a frame, and whenever it must wait for them), on the
// main thread. The events reach the game at the same points of the frame as on the desktop.
#include "platform/ads/ad_worker.hpp"

AdWorker::AdWorker() = default;

AdWorker::~AdWorker() {
    // What is still queued is dropped, as the thread's version drops it.
    stop_ = true;
    queue_.clear();
}

void AdWorker::Post(std::function<void()> job) {
    queue_.push_back(std::move(job));
    unfinished_.fetch_add(1, std::memory_order_relaxed);
}

void AdWorker::Flush() {
    // A job may post another; it runs in the same flush, as the worker thread would run it before
    // the queue counted as empty.
    while (!queue_.empty()) {
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        job();
        busy_ = false;
        unfinished_.fetch_sub(1, std::memory_order_relaxed);
    }
}

void AdWorker::Run() {}
