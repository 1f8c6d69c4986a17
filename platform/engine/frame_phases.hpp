#pragma once
// Where a registered step runs within Engine::Step: Begin phases before the component steps (input,
// UI events, HTTP completions, work posted from other threads), End phases after the routines
// (tweens, physics, preference flush, present).
#include <type_traits>

#include "platform/engine/time_state.hpp"

enum class FrameStage { Begin, End };

/// One registered step: a plain function and the object it works on. Every frame runs about a
/// dozen of these, most with nothing to do, so a phase costs one indirect call and no more (its
/// name is kept apart, off the path of the frame).
struct FramePhase {
    using Run = void (*)(void* target, const TimeState& time);
    Run run = nullptr;
    void* target = nullptr;
};

/// The Run of a phase that calls Method on a T: `void T::Method()` or `void T::Method(double dt)`
/// (given the frame's delta time).
template <auto Method, class T>
void RunFramePhase(void* target, const TimeState& time) {
    T& t = *static_cast<T*>(target);
    if constexpr (std::is_invocable_v<decltype(Method), T&, double>)
        (t.*Method)(time.deltaTime);
    else
        (t.*Method)();
}
