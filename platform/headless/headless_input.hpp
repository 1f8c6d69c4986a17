#pragma once
// Where headless input lands: the screen pixel a scripted or bot press aims at.
#include "platform/engine/vec2.hpp"

class GameObject;

namespace Headless {
/// The screen pixel at the centre of an object's rectangle.
Vec2 ScreenCentre(const GameObject& object);
}  // namespace Headless
