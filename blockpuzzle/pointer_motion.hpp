#pragma once
// Pointer movement in screen pixels turned into an anchored-position change of an object, so that
// a dragged object keeps under the finger whatever the screen's and its parents' scales.
#include "platform/engine/vec2.hpp"

class GameObject;

Vec2 PointerMotionInParent(const GameObject& object, Vec2 deltaPixels);
