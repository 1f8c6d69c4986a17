#pragma once
// DragHandler: a block that lifts by `Offset` and grows to 2.33 when pressed, follows the pointer
// while dragged (letting rays through to what lies under it), and on release returns to its rest
// place at scale 1 and asks the Controller of `controller` for a "BlockRight" shift. While the
// shared `placedOnGrid` is true every handler does nothing. Needs a UI group on its object (one is
// added at the creation step when missing).
#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/pointer_events.hpp"

class DragHandler : public Component,
                    public PointerDownHandler,
                    public BeginDragHandler,
                    public DragMoveHandler,
                    public EndDragHandler,
                    public PointerUpHandler {
public:
    static inline bool placedOnGrid = false;  // shared by all drag handlers; nothing sets it
    Vec2 Offset{0.0f, 150.0f};                // lift on press, in the parent's units
    ObjectRef controller;                     // the object with the Controller, set in the scene

    void Awake() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

private:
    RectTransform* rectTransform = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    Vec2 initialLocalPosition;  // the anchored position at the creation step (z is always 0)
};
