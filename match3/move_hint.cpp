/*
 * Animates a move hint: Show stores the two positions and restarts the pulse, and Update derives
 * the ring's and arrow's whole pose from them and the age.
 */
#include "match3/move_hint.hpp"

#include <cmath>
#include <numbers>

#include "platform/engine/engine.hpp"

namespace Match3 {

void MoveHint::Show(Vec2 from, Vec2 to, float side) {
    from_ = from;
    to_ = to;
    side_ = side;
    age_ = 0.0;
    gameObject().SetActive(true);
    // Poses the hint for the new move at once, so the previous move's pose is not left standing
    // until the next update.
    Update();
}

void MoveHint::Hide() { gameObject().SetActive(false); }

bool MoveHint::shown() const { return gameObject().activeSelf(); }

void MoveHint::Update() {
    age_ += gameObject().engine().time().deltaTime;
    // 0..1..0 at pulsePerSecond: the ring breathes and the arrow nudges towards the partner cell,
    // as a finger would swipe.
    float wave = 0.5f - 0.5f * std::cos(static_cast<float>(age_) * pulsePerSecond * 2.0f * std::numbers::pi_v<float>);
    gameObject().SetWorldPosition(from_);
    if (Image* r = ring.Get()) {
        r->gameObject().rect.size = Vec2{side_, side_} * (1.0f + 0.08f * wave);
        // Alpha runs from 170 to 255, so the byte cannot overflow.
        r->color.a = static_cast<std::uint8_t>(170 + 85 * wave);
    }
    if (Image* a = arrow.Get()) {
        Vec2 step = to_ - from_;
        a->gameObject().rect.size = {side_ * 0.62f, side_ * 0.42f};
        // In degrees: a step right gives 0, up 90, left 180.
        a->gameObject().rect.rotation = std::atan2(step.y, step.x) * 180.0f / std::numbers::pi_v<float>;
        // Swings between the midpoint and 0.62 of the way to the partner.
        a->gameObject().SetWorldPosition(from_ + step * (0.5f + 0.12f * wave));
    }
}

}  // namespace Match3
