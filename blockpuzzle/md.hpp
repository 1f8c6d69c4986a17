#pragma once
// md: writes "Start 11" when the scene starts and "OnMouseDown" when its object is pressed.
#include "platform/engine/component.hpp"
#include "platform/ui/pointer_events.hpp"

class md : public Component, public PointerDownHandler {
public:
    void Start() override;
    void OnPointerDown(const PointerEventData& e) override;
};
