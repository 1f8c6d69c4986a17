#pragma once
// Input for headless runs: presses, drags and swipes in screen pixels, fed through the same input
// model as a real device, one frame at a time. Used by tests and the built-in player.
#include "platform/engine/engine.hpp"

namespace Headless {
/// Press at `from`, move in `moveFrames` frames to `to`, release there (one frame each step).
/// With touch true the finger 0 is used, else the left mouse button.
void Swipe(Engine& engine, Vec2 from, Vec2 to, int moveFrames = 2, bool touch = false);
/// Press and release at one point, a frame apart.
void Tap(Engine& engine, Vec2 at, bool touch = false);
/// The screen pixel at the centre of an object's rectangle.
Vec2 ScreenCentre(const GameObject& object);
}  // namespace Headless
