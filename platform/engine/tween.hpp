#pragma once
// Moves scene objects to a world position over a duration. A newer move of an object replaces the
// older one (whose completion callback is then never called).
#include <functional>
#include <vector>

#include "platform/engine/object_ref.hpp"
#include "platform/engine/vec2.hpp"

enum class Ease { Linear, OutQuad, InOutQuad, OutBack, InBounce, OutBounce, InOutBounce };
constexpr Ease kDefaultEase = Ease::OutQuad;

/// The eased progress for t in [0, 1] (clamped): 0 at t = 0 and 1 at t = 1.
float ApplyEase(Ease ease, float t);

class TweenRunner {
public:
    /// Moves object from where it is now to worldTarget; onComplete runs once when it arrives
    /// (in the tween pass, after every move of that frame has advanced).
    void Move(ObjectRef object, Vec2 worldTarget, double seconds, Ease ease = kDefaultEase,
              std::function<void()> onComplete = {});
    void Cancel(ObjectRef object);
    bool IsMoving(ObjectRef object) const;
    /// Advances every move by dt; finished moves snap to their target and call back.
    void Tick(double dt) {
        if (!tweens_.empty()) Advance(dt);  // most frames move nothing: no call then
    }
    int Count() const { return static_cast<int>(tweens_.size()); }

private:
    void Advance(double dt);
    struct Tween {
        ObjectRef object;
        Vec2 from, to;
        double duration, elapsed;
        Ease ease;
        std::function<void()> onComplete;
    };
    std::vector<Tween> tweens_;
};
