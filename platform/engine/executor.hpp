#pragma once
// Work handed to the main loop from other threads. Post() may be called from any thread; the
// engine drains the queue at the start of each frame by swapping it out, so work posted while the
// queue is drained runs on the next frame.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class MainLoopExecutor {
public:
    void Post(std::function<void()> work);
    /// Main thread: runs what was queued before the call. Returns how many ran.
    int Drain() {
        // Most frames have nothing queued: look before taking the lock. Work posted after this
        // look runs on the next frame, as work posted during the drain does.
        return pending_.load(std::memory_order_acquire) ? DrainQueued() : 0;
    }

private:
    int DrainQueued();
    std::mutex mutex_;
    std::atomic<bool> pending_{false};  // queue_ may hold work
    std::vector<std::function<void()>> queue_;
};
