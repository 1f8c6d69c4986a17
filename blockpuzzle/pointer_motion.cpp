/*
 * Converts pixels to canvas units, then to the parent's units.
 */
#include "blockpuzzle/pointer_motion.hpp"

#include "platform/engine/engine.hpp"

Vec2 PointerMotionInParent(const GameObject& object, Vec2 deltaPixels) {
    const Engine& engine = object.engine();
    Vec2 canvas = deltaPixels * (1.0f / engine.canvasScale());
    // 30 pixels at canvas scale 1.5 under a parent scaled 2 give 10.
    Vec2 parentScale = object.parent() ? object.parent()->WorldScale() : Vec2{1.0f, 1.0f};
    // Avoids dividing by zero.
    if (parentScale.x == 0.0f || parentScale.y == 0.0f) return {};
    return canvas / parentScale;
}
