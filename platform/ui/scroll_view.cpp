#include "platform/ui/scroll_view.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"

// A view shown again starts at the top, as a panel opened afresh would.
void ScrollView::OnEnable() {
    position_ = 0.0f;
    Refresh();
}

float ScrollView::MaxScroll() const {
    GameObject* c = content.Get();
    if (!c) return 0.0f;
    return std::max(0.0f, c->rect.size.y * c->rect.scale.y - gameObject().rect.size.y);
}

void ScrollView::SetScrollPosition(float position) {
    position_ = position;
    Refresh();
}

void ScrollView::Refresh() {
    GameObject* c = content.Get();
    if (!c) return;
    c->rect.anchor = {0.5f, 1.0f};
    c->rect.pivot = {0.5f, 1.0f};
    float height = padding;
    float y = -padding;
    for (GameObject* child : c->children()) {
        if (!child->activeSelf() || child->pendingDestroy()) continue;
        RectTransform& r = child->rect;
        float h = r.size.y * r.scale.y;
        if (stack) {
            r.anchor.y = 1.0f;
            r.anchoredPosition.y = y - (1.0f - r.pivot.y) * h;
            y -= h + spacing;
        }
        // The child's bottom edge, below the content's top.
        float bottom = -(r.anchoredPosition.y - r.pivot.y * h);
        height = std::max(height, bottom + padding);
    }
    c->rect.size.y = height;
    position_ = std::clamp(position_, 0.0f, MaxScroll());
    c->rect.anchoredPosition.y = position_;
}

// The drag's first movement comes with OnDrag right after this.
void ScrollView::OnBeginDrag(const PointerEventData&) {}

// Content moves with the pointer: dragging up shows what lies further down.
void ScrollView::OnDrag(const PointerEventData& e) {
    float scale = gameObject().engine().canvasScale() * gameObject().WorldScale().y;
    if (scale <= 0) return;
    SetScrollPosition(position_ + e.delta.y / scale);
}

void ScrollView::OnScroll(const PointerEventData& e) { SetScrollPosition(position_ + e.scrollDelta * wheelStep); }
