#pragma once
// Pointer events and the handler interfaces a component implements to receive them. A press, drag
// or drop goes to the topmost raycast target under the pointer and bubbles up to the first object
// (the target or an ancestor) that has a component with the handler.
#include "platform/engine/vec2.hpp"

class GameObject;

struct PointerEventData {
    Vec2 position;                         // screen pixels, bottom-left origin
    Vec2 pressPosition;                    // where the press began
    Vec2 delta;                            // movement since the previous event
    GameObject* hit = nullptr;             // topmost raycast target under the pointer (may be null)
    GameObject* pressHit = nullptr;        // what the press hit
    GameObject* pressTarget = nullptr;     // the object whose handler took the press (pointer down, else click)
    GameObject* dragTarget = nullptr;      // the object whose handlers take the drag (may be null)
    float scrollDelta = 0;                 // wheel notches (scroll events only), positive towards the end
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
/// Each movement of the pointer during a drag.
class DragMoveHandler {
public:
    virtual ~DragMoveHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};
/// The mouse wheel over the object (or a descendant).
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& e) = 0;
};
class DropHandler {
public:
    virtual ~DropHandler() = default;
    virtual void OnDrop(const PointerEventData& e) = 0;
};
