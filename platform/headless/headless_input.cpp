/*
 * Aims at the rectangle's middle: corner (10, 20) with size (4, 6) gives (12, 23), then mapped to
 * screen pixels.
 */
#include "platform/headless/headless_input.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"

namespace Headless {

Vec2 ScreenCentre(const GameObject& object) {
    Vec2 bl, size;
    object.WorldRect(bl, size);
    return object.engine().CanvasToScreen(bl + size * 0.5f);
}

}  // namespace Headless
