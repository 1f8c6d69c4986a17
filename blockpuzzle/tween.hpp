#pragma once
// tween: the tween demonstration. Pressing this object bounces `ball` to it (0.7 s, in-out-bounce)
// and calls shakeIt() when the ball arrives.
#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/ui/pointer_events.hpp"

class tween : public Component, public PointerDownHandler {
public:
    ObjectRef ball;  // set in the scene

    void OnPointerDown(const PointerEventData& e) override;
    /// Does nothing (the demonstration's completion step).
    void shakeIt();
    /// How many times shakeIt() has run.
    int timesShaken() const { return shaken_; }

private:
    int shaken_ = 0;
};
