#pragma once
// DragHandlerScript: a simpler draggable. Pressed, it lifts by 150 and grows to 1.1; dragged, it
// fades to 0.9 and lets rays through to what lies under it; the drag's end restores both. It has
// no release step, so the lift and the scale stay after the pointer goes up. A block let go away
// from a slot where it would lie on another block goes back to where it was picked up.
#include "platform/engine/component.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/pointer_events.hpp"

class DragHandlerScript : public Component,
                          public PointerDownHandler,
                          public BeginDragHandler,
                          public DragMoveHandler,
                          public EndDragHandler {
public:
    void Awake() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;

private:
    RectTransform* rectTransform = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    Vec2 restPosition_;                 // the anchored position and scale before the last press
    Vec2 restScale_{1.0f, 1.0f};
};
