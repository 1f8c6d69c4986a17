#pragma once
// Base of every behaviour attached to a scene object. The engine calls, in this order over a
// component's life: Awake (creation, when its object is first shown in a loaded scene), OnEnable,
// Start (before its first frame, after every Awake of its scene), Update (every frame while its
// object is shown), OnEnable/OnDisable on show/hide, OnDisable and OnDestroy when destroyed.
// Components are owned by their GameObject; main thread only.
#include <functional>

#include "platform/engine/object_ref.hpp"
#include "platform/engine/routine_scheduler.hpp"
#include "platform/engine/timer_queue.hpp"

class GameObject;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    ObjectRef objectRef() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// Runs the routine's first step now; the rest follows on later frames while the owner is shown.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    int RunningRoutines() const;

    /// One-shot and repeating timers owned by this component; they end when it is destroyed.
    TimerId Invoke(double delaySeconds, std::function<void()> fn);
    TimerId InvokeRepeating(double firstDelaySeconds, double intervalSeconds, std::function<void()> fn);
    void CancelInvoke(TimerId id);

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* object_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
};
