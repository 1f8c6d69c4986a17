/*
 * A press starts a tween whose completion callback adds to a counter.
 */
#include "blockpuzzle/tween.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

void tween::OnPointerDown(const PointerEventData&) {
    Log::Info("OnMouseDown");
    // The component may be gone when the tween ends, so the callback looks it up again.
    Ref<tween> self(this);
    gameObject().engine().tweens().Move(ball, gameObject().WorldPosition(), 0.7, Ease::InOutBounce, [self] {
        if (tween* t = self.Get()) t->shakeIt();
    });
}

void tween::shakeIt() { ++shaken_; }
