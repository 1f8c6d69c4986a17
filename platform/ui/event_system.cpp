/*
 * Turns the frame's input events into calls on handler components. Route takes pointer events in
 * order: Press raycasts and remembers its targets as ObjectRefs, Move decides when a press becomes
 * a drag, and Release ends it as a drop or a click. Handlers are looked up from the hit object
 * towards the root, and the nearest object with one receives the event. Text and keys are left for
 * FeedText, which runs once the pointer events have settled the selection. Targets are fetched
 * again from their refs between steps because a handler may have destroyed them.
 */
#include "platform/ui/event_system.hpp"

#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/system/utf8.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/input.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/focus_events.hpp"

namespace {
// The first object from `start` upwards with a component of handler type H, with its handlers.
template <class H>
GameObject* FindHandler(GameObject* start, std::vector<H*>* handlers = nullptr) {
    for (GameObject* o = start; o; o = o->parent()) {
        bool found = false;
        for (const auto& c : o->components()) {
            if (auto* h = dynamic_cast<H*>(c.get())) {
                found = true;
                if (handlers) handlers->push_back(h);
            }
        }
        if (found) return o;
    }
    return nullptr;
}

// The first component of `o` with interface H, or nullptr.
template <class H>
H* FirstOf(GameObject* o) {
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (auto* h = dynamic_cast<H*>(c.get())) return h;
    return nullptr;
}

template <class H, class Fn>
void Send(GameObject* start, Fn fn) {
    // Collected before the first call, so a handler that changes the component list does not
    // disturb the search.
    std::vector<H*> handlers;
    if (FindHandler<H>(start, &handlers))
        for (H* h : handlers) fn(*h);
}

}  // namespace

GameObject* EventSystem::Raycast(Vec2 screenPixels) const {
    return tree_.Hit(engine_, engine_.ScreenToCanvas(screenPixels));
}

bool EventSystem::wantsTextInput() const { return FirstOf<TextInputHandler>(selected_.Get()) != nullptr; }

void EventSystem::SetSelected(ObjectRef object) {
    if (object == selected_) return;
    ObjectRef old = selected_;
    // Stored before the callbacks run, so selected() already gives the new object inside them.
    selected_ = object;
    if (auto* field = FirstOf<TextInputHandler>(old.Get())) field->OnDeselect();
    if (auto* field = FirstOf<TextInputHandler>(selected_.Get())) field->OnSelect();
}

// The events of the frame in the order they came, so that two presses in one frame are two
// presses, and text typed after a Tab goes to the next field.
void EventSystem::Route() {
    for (const InputEvent& e : input_.events()) {
        switch (e.kind) {
            case InputEvent::TouchEvent: RouteTouch(e); break;
            case InputEvent::MouseButton:
                // Kept for other buttons too, because a scroll event is aimed at this position.
                mouse_ = e.position;
                // The left button is the pointer while no finger is down.
                if (e.id != 0 || fingersDown_ > 0) break;
                if (e.down)
                    Press(e.position);
                else
                    Release(e.position);
                break;
            case InputEvent::MouseMove:
                mouse_ = e.position;
                if (fingersDown_ == 0 && pressed_ && (e.position.x != lastPosition_.x || e.position.y != lastPosition_.y))
                    Move(e.position);
                break;
            case InputEvent::Scroll: {
                if (e.notches == 0) break;
                GameObject* hit = Raycast(mouse_);
                PointerEventData data{mouse_, mouse_, {}, hit, hit, hit, nullptr, e.notches};
                Send<ScrollHandler>(hit, [&](ScrollHandler& h) { h.OnScroll(data); });
                break;
            }
            case InputEvent::Text:
            case InputEvent::Key: break;
        }
    }
    FeedText();
}

void EventSystem::RouteTouch(const InputEvent& e) {
    if (e.phase == TouchPhase::Began) {
        // Fingers other than the pointer are counted too, which keeps the mouse out until they
        // have all lifted. If A is the pointer and B lands, lifting A does not promote B; the next
        // new finger becomes the pointer.
        ++fingersDown_;
        // The first finger down is the pointer until it lifts; a held finger that did not move
        // does nothing.
        if (pointerFinger_) return;
        pointerFinger_ = e.id;
        return Press(e.position);
    }
    bool ends = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
    if (ends && fingersDown_ > 0) --fingersDown_;
    if (!pointerFinger_ || *pointerFinger_ != e.id) return;
    if (ends) pointerFinger_.reset();
    switch (e.phase) {
        case TouchPhase::Moved: Move(e.position); break;
        case TouchPhase::Ended: Release(e.position); break;
        case TouchPhase::Canceled:
            pressed_ = false;
            dragging_ = false;
            MarkPressed(false);
            break;
        default: break;
    }
}

void EventSystem::Press(Vec2 position) {
    pressed_ = true;
    dragging_ = false;
    pressPosition_ = lastPosition_ = position;
    GameObject* hit = Raycast(position);
    pressHit_ = hit ? hit->ref() : ObjectRef{};
    GameObject* down = FindHandler<PointerDownHandler>(hit);
    GameObject* click = FindHandler<PointerClickHandler>(hit);
    GameObject* drag = FindHandler<DragMoveHandler>(hit);
    if (!drag) drag = FindHandler<BeginDragHandler>(hit);
    GameObject* target = down ? down : click;
    pressTarget_ = target ? target->ref() : ObjectRef{};
    clickTarget_ = click ? click->ref() : ObjectRef{};
    dragTarget_ = drag ? drag->ref() : ObjectRef{};
    PointerEventData e{position, position, {}, hit, hit, target, drag};
    // Turns off the look left by a press that was not released, before another button can take its
    // place.
    MarkPressed(false);
    if (PressFeedback* b = FirstOf<PressFeedback>(click); b && b->ShowsPress()) {
        pressedButton_ = click->ref();
        MarkPressed(true);
    }
    Send<PointerDownHandler>(hit, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    // A press where nothing takes clicks clears the selection. Running after the down handlers, it
    // also undoes a selection they made.
    if (!click) SetSelected({});
}

void EventSystem::Move(Vec2 position) {
    Vec2 delta = position - lastPosition_;
    lastPosition_ = position;
    if (!pressed_) return;
    // Compares click handlers rather than hit objects, so moving from a button's caption to its
    // picture keeps it pressed. Once a drag is under way, later moves turn the look off.
    if (pressedButton_.Get())
        MarkPressed(!dragging_ && FindHandler<PointerClickHandler>(Raycast(position)) == pressedButton_.Get());
    GameObject* drag = dragTarget_.Get();
    if (!drag) return;
    PointerEventData e{position, pressPosition_, delta, Raycast(position), pressHit_.Get(), pressTarget_.Get(), drag};
    if (!dragging_) {
        // Distance is measured from the press, not the last move, so slow movement adds up. At the
        // default of 10, a pointer 9 pixels away is still a press and 10 starts the drag.
        if ((position - pressPosition_).Length() < dragThreshold) return;
        dragging_ = true;
        Send<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
    }
    // The move that starts the drag is also its first drag event, unless the begin handler
    // destroyed the target.
    if ((drag = dragTarget_.Get())) Send<DragMoveHandler>(drag, [&](DragMoveHandler& h) { h.OnDrag(e); });
}

void EventSystem::Release(Vec2 position) {
    if (!pressed_) return;
    // A release at a new place counts as a move first, so a quick jump can still become a drag. It
    // must run while pressed_ is true, since Move stops early otherwise.
    if (position.x != lastPosition_.x || position.y != lastPosition_.y) Move(position);
    pressed_ = false;
    GameObject* hit = Raycast(position);
    PointerEventData e{position,         pressPosition_,     position - lastPosition_, hit, pressHit_.Get(),
                       pressTarget_.Get(), dragTarget_.Get()};
    if (GameObject* pressed = pressHit_.Get())
        Send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    MarkPressed(false);
    pressedButton_ = {};
    if (dragging_) {
        dragging_ = false;
        if (GameObject* drag = dragTarget_.Get())
            Send<EndDragHandler>(drag, [&](EndDragHandler& h) { h.OnEndDrag(e); });
        Send<DropHandler>(hit, [&](DropHandler& h) { h.OnDrop(e); });
        return;  // a drag is not a click
    }
    GameObject* target = clickTarget_.Get();
    // A click needs the release to lead to the same handler object as the press, so sliding off a
    // button cancels it.
    if (target && FindHandler<PointerClickHandler>(hit) == target)
        Send<PointerClickHandler>(target, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
}

void EventSystem::MarkPressed(bool over) {
    if (PressFeedback* b = FirstOf<PressFeedback>(pressedButton_.Get())) b->SetPressed(over && b->ShowsPress());
}

void EventSystem::FeedText() {
    bool typed = false;
    for (const InputEvent& e : input_.events()) typed |= e.kind == InputEvent::Text || e.kind == InputEvent::Key;
    if (!typed) return;
    // Each run of typed text and backspaces is one change of the field; Tab and Return end it.
    GameObject* o = selected_.Get();
    TextInputHandler* field = FirstOf<TextInputHandler>(o);
    std::string value;
    bool editing = false;
    // Reports a run as one change: on a field holding x, typing a, then b, then Backspace makes a
    // single call with xa. It captures field by reference, so it must run before field is changed.
    auto flush = [&] {
        if (editing && field) field->OnTextChanged(value);
        editing = false;
    };
    for (const InputEvent& e : input_.events()) {
        if (e.kind != InputEvent::Text && e.kind != InputEvent::Key) continue;
        // A field on a panel that was closed keeps no keyboard.
        if (!field || !field->AcceptsText() || !o->activeInHierarchy()) break;
        if (!editing) {
            // Read at the start of each run, so typing after a Tab builds on the next field's
            // text.
            value = field->CurrentText();
            editing = true;
        }
        if (e.kind == InputEvent::Text) {
            value += e.text;
            continue;
        }
        if (e.key == EditKey::Backspace) {
            Utf8::PopBack(value);
        } else if (e.key == EditKey::Tab) {
            flush();
            GameObject* next = field->NextSelectable();
            // With nowhere to go, the selection stays and later typing continues in the same
            // field.
            if (!next || !next->activeInHierarchy()) continue;
            SetSelected(next->ref());
            o = next;
            field = FirstOf<TextInputHandler>(o);
        } else if (e.key == EditKey::Return) {
            flush();
            ObjectRef keep = o->ref();  // a submit listener may destroy the field
            SetSelected({});
            if (keep.Get()) field->OnSubmit();
            // Typing that came after Return in this frame is not delivered.
            return;
        }
    }
    flush();
}
