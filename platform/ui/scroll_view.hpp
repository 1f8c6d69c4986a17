#pragma once
// A vertical scroll view: the object's own rectangle is the viewport onto `content`, a child that
// it moves up and down. Drawing and pointer hits of the content are clipped to the viewport.
// With `stack` on, it lays the content's shown children out from the top, one under the other;
// either way the content's height follows its children (their extent below the content's top,
// measured for children anchored at the top), and the scroll position stays within it.
// Dragging the content and turning the mouse wheel over it scroll it; each showing starts at the top.
#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/ui/pointer_events.hpp"

class ScrollView : public Component, public BeginDragHandler, public DragMoveHandler, public EndDragHandler,
                   public ScrollHandler {
public:
    ObjectRef content;        // a child of the viewport; anchored and pivoted at the viewport's top
    bool stack = true;        // lay the shown children out top to bottom
    float padding = 8.0f;     // canvas units above the first and below the last child
    float spacing = 6.0f;     // canvas units between stacked children
    float wheelStep = 60.0f;  // canvas units per wheel notch

    /// How far the content is scrolled: 0 at its top, up to MaxScroll().
    float scrollPosition() const { return position_; }
    void SetScrollPosition(float position);
    /// How far the content can scroll: its height less the viewport's, at least 0.
    float MaxScroll() const;
    /// Lays the content out, sizes it from its children and applies the scroll position. Runs
    /// every frame; call it after changing the content to see the result in the same frame.
    void Refresh();

    void Start() override { Refresh(); }
    void Update() override { Refresh(); }
    void OnEnable() override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData&) override {}
    void OnScroll(const PointerEventData& e) override;

private:
    float position_ = 0.0f;
};
