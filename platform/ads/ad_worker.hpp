#pragma once
// The thread on which the desktop ads SDK raises its events, as a phone SDK raises them on one of
// its own. Jobs run in the order they were queued. Post from the main thread; Flush waits until
// every queued job has run. The thread starts with the first job: a process that is still one
// thread keeps glibc's stdio without locks, and the window's start reads big files through it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class AdWorker {
public:
    AdWorker();
    /// Joins the thread; what is still queued is dropped (its owner is going away).
    ~AdWorker();
    AdWorker(const AdWorker&) = delete;
    AdWorker& operator=(const AdWorker&) = delete;

    void Post(std::function<void()> job);
    /// Blocks until the queue is empty and no job is running.
    void Flush();
    /// Whether every posted job has run (then Flush returns at once).
    bool Idle() const { return unfinished_.load(std::memory_order_acquire) == 0; }
    /// The worker's thread; no thread before the first Post.
    std::thread::id id() const { return thread_.get_id(); }

private:
    void Run();
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    std::atomic<int> unfinished_{0};  // jobs posted and not yet done
    bool stop_ = false;
    std::thread thread_;
};
