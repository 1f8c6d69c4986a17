/*
 * Passes a component's routines and timers to the engine's shared schedulers, naming the component
 * as their owner. The routine calls tolerate a component without an object, while the timer calls
 * need one.
 */
#include "platform/engine/component.hpp"

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

ObjectRef Component::objectRef() const { return object_ ? object_->ref() : ObjectRef{}; }

RoutineId Component::StartRoutine(Routine routine) {
    if (!object_ || !object_->activeInHierarchy() || object_->pendingDestroy()) {
        Log::Warning("A routine cannot start on the hidden or destroyed object \"" +
                     (object_ ? object_->name : std::string()) + "\"; show it first");
        // The refused routine is dropped without running its first step, and the caller gets 0 as
        // its id.
        return 0;
    }
    return object_->engine().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    if (object_) object_->engine().routines().Stop(id);
}

void Component::StopAllRoutines() {
    if (object_) object_->engine().routines().StopAll(this);
}

int Component::RunningRoutines() const {
    return object_ ? object_->engine().routines().CountFor(this) : 0;
}

TimerId Component::Invoke(double delaySeconds, std::function<void()> fn) {
    Engine& e = object_->engine();
    // Timers take an absolute game time: a delay of 1.5 at time 12 is due at 13.5. The interval of
    // 0 marks a one-shot.
    return e.timers().Add(this, e.time().time + delaySeconds, 0.0, std::move(fn));
}

TimerId Component::InvokeRepeating(double firstDelaySeconds, double intervalSeconds, std::function<void()> fn) {
    Engine& e = object_->engine();
    return e.timers().Add(this, e.time().time + firstDelaySeconds, intervalSeconds, std::move(fn));
}

void Component::CancelInvoke(TimerId id) { object_->engine().timers().Cancel(id); }
