/*
 * Carries each coroutine from its first step to its destruction: Start resumes it once,
 * ResumeReady resumes it again when its readyWhen holds, and Finish destroys the frame once it is
 * done or cancelled. Cancelling clears owner; a routine cancelled during its own step is destroyed
 * only after control is back in Resume. Entries are erased only while depth_ is 0, so a step that
 * starts or stops routines cannot shift the list under the pass that resumed it.
 */
#include "platform/engine/routine_scheduler.hpp"

#include <algorithm>

const TimeState RoutineScheduler::kNoClock{};

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (!e->finished && e->handle) e->handle.destroy();
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    h.promise().scheduler = this;
    // Each entry has its own allocation, so the reference stays good when the first step starts
    // more routines and the vector grows.
    entries_.push_back(std::make_unique<Entry>(Entry{h, owner, nextId_++}));
    Entry& e = *entries_.back();
    RoutineId id = e.id;
    Resume(e);
    bool finished = e.finished;
    if (depth_ == 0) Compact();
    return finished ? 0 : id;
}

// If a wait due at 0.50 resumes at 0.51 after a 0.02 frame, carryFrom is 0.50, and a Wait(0.5)
// that follows is due at 1.00 rather than 1.01.
void RoutineScheduler::Resume(Entry& e) {
    RoutinePromise& p = e.handle.promise();
    p.readyWhen = nullptr;
    // A timed wait that ended hands its due time to the next wait (never more than a frame back).
    if (p.waitDue) p.carryFrom = std::max(*p.waitDue, clock_->time - clock_->deltaTime);
    else p.carryFrom.reset();
    p.waitDue.reset();
    e.running = true;
    ++depth_;
    e.handle.resume();
    --depth_;
    e.running = false;
    if (e.handle.done() || e.owner == nullptr) Finish(e);
}

void RoutineScheduler::Finish(Entry& e) {
    if (e.finished) return;
    // Set before destroy, because destructors in the frame may call Stop or StopAll and meet this
    // entry again.
    e.finished = true;
    e.handle.destroy();
}

void RoutineScheduler::StopAll(const Component* owner) {
    // Index loop: destroying a frame may run destructors that start or stop routines.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.finished || e.owner != owner) continue;
        e.owner = nullptr;  // marks it cancelled
        if (!e.running) Finish(e);
    }
    if (depth_ == 0) Compact();
}

void RoutineScheduler::Stop(RoutineId id) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.finished || e.id != id) continue;
        e.owner = nullptr;
        if (!e.running) Finish(e);
    }
    if (depth_ == 0) Compact();
}

void RoutineScheduler::ResumeReady() {
    // Keeps depth_ above 0 for the whole pass, so the first n indices keep naming the same
    // entries.
    ++depth_;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.finished || e.running || e.owner == nullptr) continue;
        auto& ready = e.handle.promise().readyWhen;
        if (ready && !ready()) continue;
        Resume(e);
    }
    --depth_;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->finished; });
}

int RoutineScheduler::CountFor(const Component* owner) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [owner](const auto& e) {
        return !e->finished && e->owner == owner;
    }));
}

int RoutineScheduler::Count() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const auto& e) { return !e->finished && e->owner; }));
}
