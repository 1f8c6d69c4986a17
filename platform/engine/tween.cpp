/*
 * Moves objects between world positions by elapsed time shaped by an easing curve. Move takes the
 * object's current position as the start and drops its running tween, so an object has at most
 * one. Advance steps them all, and removes those that finished or whose object is gone.
 */
#include "platform/engine/tween.hpp"

#include <algorithm>

#include "platform/engine/game_object.hpp"

namespace {
// Four parabolic hops of falling height, the last one landing at 1.
float OutBounce(float t) {
    // As n equals d squared, the pieces meet at 1: at t = 1/d the first gives n/d² = 1 and the
    // second 0.25 + 0.75.
    const float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float ApplyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        // Overshoots before settling: t = 0.5 gives about 1.088, which carries the object past its
        // target.
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1.0f;
            float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // Each half runs a full bounce at double speed, and both give 0.5 at the middle.
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    return t;
}

void TweenRunner::Move(ObjectRef object, Vec2 worldTarget, double seconds, Ease ease,
                       std::function<void()> onComplete) {
    GameObject* go = object.Get();
    // A destroyed object starts no move, and onComplete is not called.
    if (!go) return;
    Cancel(object);
    tweens_.push_back({object, go->WorldPosition(), worldTarget, seconds, 0.0, ease, std::move(onComplete)});
}

void TweenRunner::Cancel(ObjectRef object) {
    std::erase_if(tweens_, [&](const Tween& t) { return t.object == object; });
}

bool TweenRunner::IsMoving(ObjectRef object) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.object == object; });
}

void TweenRunner::Advance(double dt) {
    std::vector<std::function<void()>> done;
    std::erase_if(tweens_, [&](Tween& t) {
        GameObject* go = t.object.Get();
        // The object died on the way: the tween goes without its callback.
        if (!go) return true;
        t.elapsed += dt;
        // With a duration of 0 and a dt that is not negative this is already true, so the division
        // below is skipped.
        bool finished = t.elapsed >= t.duration - 1e-9;
        float k = finished ? 1.0f : ApplyEase(t.ease, static_cast<float>(t.elapsed / t.duration));
        go->SetWorldPosition(finished ? t.to : Lerp(t.from, t.to, k));
        if (finished && t.onComplete) done.push_back(std::move(t.onComplete));
        return finished;
    });
    // Callbacks run after the pass, so that they may start new moves.
    for (auto& fn : done) fn();
}
