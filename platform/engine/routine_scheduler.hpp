#pragma once
// Keeps the live routines of all components and resumes them. Owned by the Engine; main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/routine.hpp"
#include "platform/engine/time_state.hpp"

class Component;

using RoutineId = std::uint64_t;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// The game clock that timed waits are measured on (the engine's); must be set before Start.
    void SetClock(const TimeState* clock) { clock_ = clock; }
    const TimeState& clock() const { return *clock_; }

    /// Registers the routine and runs its first step at once. Returns 0 if it finished in that step.
    RoutineId Start(Component* owner, Routine routine);
    /// Ends every routine of owner. A routine that is running right now ends at its next wait.
    void StopAll(const Component* owner);
    void Stop(RoutineId id);
    /// Resumes, once each, the routines (present when the pass began) whose wait is over.
    void Tick() {
        if (!entries_.empty()) ResumeReady();  // most frames run no routine: no call then
    }
    int CountFor(const Component* owner) const;
    int Count() const;

private:
    void ResumeReady();
    struct Entry {
        Routine::Handle handle;
        Component* owner;
        RoutineId id;
        bool running = false;
        bool finished = false;  // frame destroyed; entry removed at the next compaction
    };
    void Resume(Entry& e);
    void Finish(Entry& e);
    void Compact();

    static const TimeState kNoClock;
    const TimeState* clock_ = &kNoClock;
    std::vector<std::unique_ptr<Entry>> entries_;
    RoutineId nextId_ = 1;
    int depth_ = 0;  // nesting of Resume calls; entries are removed only at depth 0
};
