#include "platform/ui/event_system.hpp"

#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/system/utf8.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/input.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/widgets.hpp"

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

template <class H, class Fn>
void Send(GameObject* start, Fn fn) {
    std::vector<H*> handlers;
    if (FindHandler<H>(start, &handlers))
        for (H* h : handlers) fn(*h);
}

}  // namespace

GameObject* EventSystem::Raycast(Vec2 screenPixels) const {
    return tree_.Hit(engine_, engine_.ScreenToCanvas(screenPixels));
}

bool EventSystem::wantsTextInput() const {
    GameObject* o = selected_.Get();
    return o && o->GetComponent<InputField>();
}

void EventSystem::SetSelected(ObjectRef object) {
    if (object == selected_) return;
    ObjectRef old = selected_;
    selected_ = object;
    if (GameObject* o = old.Get())
        if (auto* field = o->GetComponent<InputField>()) {
            field->SetFocused(false);
            field->EndEdit();
        }
    if (GameObject* o = selected_.Get())
        if (auto* field = o->GetComponent<InputField>()) field->SetFocused(true);
}

void EventSystem::Route() {
    Input& in = input_;
    // A held touch that did not move does nothing.
    if (in.touchCount() > 0) {
        const Touch& t = in.GetTouch(0);
        switch (t.phase) {
            case TouchPhase::Began: Press(t.position); break;
            case TouchPhase::Moved: Move(t.position); break;
            case TouchPhase::Ended: Release(t.position); break;
            case TouchPhase::Canceled:
                if (pressed_) {
                    pressed_ = false;
                    dragging_ = false;
                }
                MarkPressed(false);
                break;
            case TouchPhase::Stationary: break;
        }
    } else {
        Vec2 pos = in.mousePosition();
        if (in.GetMouseButtonDown(0)) Press(pos);
        if (pressed_ && (pos.x != lastPosition_.x || pos.y != lastPosition_.y)) Move(pos);
        if (in.GetMouseButtonUp(0)) Release(pos);
    }
    if (in.scrollDelta() != 0) {
        Vec2 pos = in.mousePosition();
        GameObject* hit = Raycast(pos);
        PointerEventData e{pos, pos, {}, hit, hit, hit, nullptr, in.scrollDelta()};
        Send<ScrollHandler>(hit, [&](ScrollHandler& h) { h.OnScroll(e); });
    }
    FeedText();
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
    MarkPressed(false);
    if (Button* b = click ? click->GetComponent<Button>() : nullptr; b && b->interactable) {
        pressedButton_ = click->ref();
        MarkPressed(true);
    }
    Send<PointerDownHandler>(hit, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    if (!click) SetSelected({});
}

void EventSystem::Move(Vec2 position) {
    Vec2 delta = position - lastPosition_;
    lastPosition_ = position;
    if (!pressed_) return;
    if (pressedButton_.Get())
        MarkPressed(!dragging_ && FindHandler<PointerClickHandler>(Raycast(position)) == pressedButton_.Get());
    GameObject* drag = dragTarget_.Get();
    if (!drag) return;
    PointerEventData e{position, pressPosition_, delta, Raycast(position), pressHit_.Get(), pressTarget_.Get(), drag};
    if (!dragging_) {
        if ((position - pressPosition_).Length() < dragThreshold) return;
        dragging_ = true;
        Send<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
    }
    if ((drag = dragTarget_.Get())) Send<DragMoveHandler>(drag, [&](DragMoveHandler& h) { h.OnDrag(e); });
}

void EventSystem::Release(Vec2 position) {
    if (!pressed_) return;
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
    if (target && FindHandler<PointerClickHandler>(hit) == target)
        Send<PointerClickHandler>(target, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
}

void EventSystem::MarkPressed(bool over) {
    GameObject* o = pressedButton_.Get();
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (b) b->SetPressed(over && b->interactable);
}

void EventSystem::FeedText() {
    Input& in = input_;
    if (in.text().empty() && in.keys().empty()) return;
    GameObject* o = selected_.Get();
    InputField* field = o ? o->GetComponent<InputField>() : nullptr;
    // A field on a panel that was closed keeps no keyboard.
    if (!field || !field->interactable || !o->activeInHierarchy()) return;
    std::string value = field->text() + in.text();
    for (EditKey k : in.keys()) {
        if (k == EditKey::Backspace) Utf8::PopBack(value);
    }
    field->SetText(value);
    for (EditKey k : in.keys()) {
        if (k == EditKey::Tab) {
            GameObject* next = field->nextField.Get();
            if (next && next->activeInHierarchy()) SetSelected(next->ref());
            return;
        }
        if (k == EditKey::Return) {
            ObjectRef keep = o->ref();  // a submit listener may destroy the field
            SetSelected({});
            if (keep.Get()) field->Submit();
            return;
        }
    }
}
