/*
 * Turns gestures into queued input events and engine frames. The helpers in the unnamed namespace
 * only queue an event; Swipe and Tap step the engine after each one, so every stage of a gesture
 * falls in a frame of its own. StepUntil is for results that arrive in real time.
 */
#include "tests/support/input_steps.hpp"

#include <chrono>

#include "platform/ui/input.hpp"

namespace Headless {

namespace {
constexpr double kStep = 1.0 / 60.0;
void Press(Engine& e, Vec2 p, bool touch) {
    if (touch)
        e.input().QueueTouch(0, TouchPhase::Began, p);
    else
        e.input().QueueMouseButton(0, true, p);
}
void MoveTo(Engine& e, Vec2 p, bool touch) {
    if (touch)
        e.input().QueueTouch(0, TouchPhase::Moved, p);
    else
        e.input().QueueMouseMove(p);
}
void Release(Engine& e, Vec2 p, bool touch) {
    if (touch)
        e.input().QueueTouch(0, TouchPhase::Ended, p);
    else
        e.input().QueueMouseButton(0, false, p);
}
}  // namespace

// Takes moveFrames + 2 frames in all: four with the default of 2.
void Swipe(Engine& engine, Vec2 from, Vec2 to, int moveFrames, bool touch) {
    Press(engine, from, touch);
    engine.Step(kStep);
    for (int i = 1; i <= moveFrames; ++i) {
        // Counting from 1 puts the last move exactly on `to`: with two moves the pointer goes to
        // the midpoint, then to the end. With moveFrames 0 the loop is skipped, so nothing is
        // divided by zero.
        MoveTo(engine, Lerp(from, to, static_cast<float>(i) / static_cast<float>(moveFrames)), touch);
        engine.Step(kStep);
    }
    Release(engine, to, touch);
    engine.Step(kStep);
}

void Tap(Engine& engine, Vec2 at, bool touch) {
    Press(engine, at, touch);
    engine.Step(kStep);
    Release(engine, at, touch);
    engine.Step(kStep);
}

// Tests `done` before the clock, so a condition that already holds returns true without stepping a
// frame.
bool StepUntil(Engine& engine, const std::function<bool()>& done, double realSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(realSeconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine.Step(1.0 / 60);
    }
    return true;
}

}  // namespace Headless
