#pragma once
// Resumable routines: C++20 coroutines that run across frames on the main loop.
//
//   Routine Blink(Ref<Image> img) { co_await Wait(0.5); if (img) ...; }
//   component.StartRoutine(Blink(img));
//
// A routine belongs to the component that started it. Its first step runs at once inside
// StartRoutine; later steps run after the frame's per-frame steps, when what it awaits is ready.
// Hiding or destroying the owner ends it: the frame is destroyed and its locals' destructors run.
// Keep scene objects in a routine as Ref<>/ObjectRef, never as raw pointers across a co_await.
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct RoutinePromise;
class RoutineScheduler;

/// The return type of a routine function. Owns the coroutine until StartRoutine takes it.
class [[nodiscard]] Routine {
public:
    using promise_type = RoutinePromise;
    using Handle = std::coroutine_handle<RoutinePromise>;

    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

struct RoutinePromise {
    // What the routine waits for; empty means "resume on the next routine pass".
    std::function<bool()> readyWhen;
    // The scheduler that runs the routine (its clock is the game time); set when it starts.
    RoutineScheduler* scheduler = nullptr;
    // A timed wait's due time while the routine waits on it.
    std::optional<double> waitDue;
    // Set when the routine was just resumed by a timed wait: that wait's due time, from which the
    // next wait counts, so the part of a frame a wait overshot is not lost.
    std::optional<double> carryFrom;

    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;  // logs an error; the routine ends
};

/// co_await Wait(seconds): resumes once that much game time has passed (at the first routine pass
/// whose frame time reaches it). A wait that directly follows another counts from the due time of
/// the one before, not from the frame it resumed on, so a series of waits keeps its pace at any
/// frame rate. Wait(0) resumes on the next frame.
class WaitSeconds {
public:
    explicit WaitSeconds(double seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    double seconds_;
};
inline WaitSeconds Wait(double seconds) { return WaitSeconds(seconds); }
inline WaitSeconds NextFrame() { return WaitSeconds(0.0); }

/// A value that arrives later (an HTTP answer, a worker's result). Produced by a Promise<T>; a
/// routine awaits it with co_await future. Main thread only: hand results from other threads in
/// through the main-loop executor.
template <class T>
class Future {
public:
    struct State {
        std::optional<T> value;
    };

    explicit Future(std::shared_ptr<State> s) : state_(std::move(s)) {}
    bool Ready() const { return state_->value.has_value(); }

    bool await_ready() const noexcept { return Ready(); }
    void await_suspend(Routine::Handle h) const {
        auto s = state_;
        h.promise().readyWhen = [s] { return s->value.has_value(); };
    }
    T await_resume() { return std::move(*state_->value); }

private:
    std::shared_ptr<State> state_;
};

template <class T>
class Promise {
public:
    Promise() : state_(std::make_shared<typename Future<T>::State>()) {}
    Future<T> GetFuture() const { return Future<T>(state_); }
    /// Completes the future; the first value wins.
    void Set(T value) const {
        if (!state_->value) state_->value = std::move(value);
    }
    bool Done() const { return state_->value.has_value(); }

private:
    std::shared_ptr<typename Future<T>::State> state_;
};
