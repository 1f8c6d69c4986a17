#pragma once
// OnMouseTest: writes a debug line on press, on each drag step and on release of its object.
#include "platform/engine/component.hpp"
#include "platform/ui/pointer_events.hpp"

class OnMouseTest : public Component, public PointerDownHandler, public DragMoveHandler, public PointerUpHandler {
public:
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
};
