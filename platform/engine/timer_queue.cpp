/*
 * Keeps timers in one list and fires the due ones in the order they were added, not by due time.
 * RunDue collects ids first and looks the timer up again before each firing, because a callback
 * may add timers and so move the vector. Cancelling only marks a timer; the end of RunDue erases
 * it.
 */
#include "platform/engine/timer_queue.hpp"

#include <algorithm>

namespace {
constexpr double kEpsilon = 1e-9;
}

TimerId TimerQueue::Add(const Component* owner, double dueTime, double interval, std::function<void()> fn) {
    TimerId id = nextId_++;
    timers_.push_back({id, owner, dueTime, interval > 0.0 ? interval : 0.0, std::move(fn)});
    return id;
}

void TimerQueue::Cancel(TimerId id) {
    for (auto& t : timers_)
        if (t.id == id) t.cancelled = true;
}

void TimerQueue::CancelAll(const Component* owner) {
    for (auto& t : timers_)
        if (t.owner == owner) t.cancelled = true;
}

void TimerQueue::RunDue(double now) {
    // Callbacks may add or cancel timers: walk by id over the timers present now.
    std::vector<TimerId> due;
    for (const auto& t : timers_)
        if (!t.cancelled && t.due <= now + kEpsilon) due.push_back(t.id);
    for (TimerId id : due) {
        for (;;) {
            auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
            if (it == timers_.end() || it->cancelled || it->due > now + kEpsilon) break;
            std::function<void()> fn = it->fn;  // the callback may cancel (and so clear) its own timer
            if (it->interval > 0.0) {
                // Advanced before the call. With due 1.0, interval 0.5 and now 2.1, the loop fires
                // for 1.0, 1.5 and 2.0 and leaves due at 2.5.
                it->due += it->interval;
            } else {
                it->cancelled = true;
            }
            fn();
        }
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
}

int TimerQueue::Count() const {
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.cancelled; }));
}
