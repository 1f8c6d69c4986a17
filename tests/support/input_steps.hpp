#pragma once
// Test input that steps the engine: presses, drags and swipes in screen pixels through the same
// input model as a real device, one frame per step.
#include <functional>

#include "platform/engine/engine.hpp"
#include "platform/headless/headless_input.hpp"

namespace Headless {
/// Press at `from`, move in `moveFrames` frames to `to`, release there (one frame each step).
/// With touch true the finger 0 is used, else the left mouse button.
void Swipe(Engine& engine, Vec2 from, Vec2 to, int moveFrames = 2, bool touch = false);
/// Press and release at one point, a frame apart.
void Tap(Engine& engine, Vec2 at, bool touch = false);
/// Steps frames of 1/60 s until `done` holds (true) or `realSeconds` of wall time have passed
/// (false): the network runs on wall time.
bool StepUntil(Engine& engine, const std::function<bool()>& done, double realSeconds = 10);
}  // namespace Headless
