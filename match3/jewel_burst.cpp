/*
 * Scales a cleared jewel's effect from 0.6 to 1.5 while fading it, then destroys it.
 */
#include "match3/jewel_burst.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

void JewelBurst::Update() {
    Engine& engine = gameObject().engine();
    age_ += engine.time().deltaTime;
    // Capped at 1, so a long last frame cannot turn alpha negative.
    float t = static_cast<float>(std::min(1.0, age_ / lifetime));
    gameObject().rect.scale = Vec2{1.0f, 1.0f} * (0.6f + 0.9f * t);
    if (auto* img = gameObject().GetComponent<Image>()) img->color.a = static_cast<std::uint8_t>(255.0f * (1.0f - t));
    if (age_ >= lifetime) engine.Destroy(&gameObject());
}

}  // namespace Match3
