#pragma once
// One-shot and repeating timers on game time. A repeating timer keeps its phase: each firing is
// scheduled from the previous due time, not from when it actually ran, so it does not drift.
#include <cstdint>
#include <functional>
#include <vector>

class Component;
using TimerId = std::uint64_t;

class TimerQueue {
public:
    TimerId Add(const Component* owner, double dueTime, double interval, std::function<void()> fn);
    void Cancel(TimerId id);
    void CancelAll(const Component* owner);
    /// Runs every timer due at or before now (a repeating timer as often as it fell due).
    void Tick(double now) {
        if (!timers_.empty()) RunDue(now);  // most frames have no timer: no call then
    }
    int Count() const;

private:
    void RunDue(double now);
    struct Timer {
        TimerId id;
        const Component* owner;
        double due;
        double interval;  // 0 for one-shot
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<Timer> timers_;
    TimerId nextId_ = 1;
};
