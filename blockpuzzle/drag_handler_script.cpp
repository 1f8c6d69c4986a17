/*
 * Lets a block be dragged freely and decides at the drag's end whether it may stay. The press
 * saves position and scale, the drag steps add the pointer's movement, and OnEndDrag either leaves
 * the block to a slot, leaves it where it is, or restores the saved pair. The helpers above the
 * handlers make that choice by walking the object tree and comparing blocks square by square.
 */
#include "blockpuzzle/drag_handler_script.hpp"

#include "blockpuzzle/debug_text.hpp"
#include "blockpuzzle/pointer_motion.hpp"
#include "blockpuzzle/drop_block.hpp"
#include "blockpuzzle/slot_conveyor.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"

namespace {

// The drawn squares of a block: its children, or the block itself when it has none.
std::vector<const GameObject*> Squares(const GameObject& block) {
    // Inactive children are left out, so a block whose children are all hidden also counts as one
    // square.
    std::vector<const GameObject*> out;
    for (const GameObject* c : block.children())
        if (c->activeSelf()) out.push_back(c);
    if (out.empty()) out.push_back(&block);
    return out;
}

bool Overlap(const GameObject& a, const GameObject& b) {
    // Rectangles must share more than 1 unit on both axes: a square 100 wide at x = 0 misses one
    // at x = 99, since 0 + 100 - 1 > 99 is false, but meets one at x = 98.
    constexpr float kSlack = 1.0f;  // squares that only touch do not overlap
    for (const GameObject* sa : Squares(a))
        for (const GameObject* sb : Squares(b)) {
            Vec2 pa, za, pb, zb;
            sa->WorldRect(pa, za);
            sb->WorldRect(pb, zb);
            if (pa.x + za.x - kSlack > pb.x && pb.x + zb.x - kSlack > pa.x && pa.y + za.y - kSlack > pb.y &&
                pb.y + zb.y - kSlack > pa.y)
                return true;
        }
    return false;
}

// Searches o and everything under it. An inactive object ends the search of its branch, while self
// and blocks leaving the conveyor are only skipped themselves, and their children are still
// visited.
bool LiesOn(const GameObject& self, const GameObject& o) {
    if (!o.activeInHierarchy()) return false;
    if (&o != &self && o.tag != Conveyor::kLeavingTag && o.GetComponent<DragHandlerScript>() && Overlap(self, o)) return true;
    for (const GameObject* c : o.children())
        if (LiesOn(self, *c)) return true;
    return false;
}

bool LiesOnAnotherBlock(const GameObject& self) {
    for (const GameObject* root : self.engine().roots())
        if (LiesOn(self, *root)) return true;
    return false;
}

// The hit may be a square or a block inside the slot, so its parents are tried too; a null hit
// gives false.
bool OverSlot(const GameObject* hit) {
    for (const GameObject* o = hit; o; o = o->parent())
        if (o->GetComponent<DropBlock>()) return true;
    return false;
}

}  // namespace

void DragHandlerScript::Awake() {
    rectTransform = &gameObject().rect;
    canvasGroup = gameObject().GetComponent<CanvasGroup>();
    if (!canvasGroup) canvasGroup = &gameObject().AddComponent<CanvasGroup>();
}

void DragHandlerScript::OnPointerDown(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnPointerDown " + BlockPuzzleText::Event(e));
    // Saved before the lift, so going back undoes the lift, the growth and the whole drag
    // together.
    restPosition_ = rectTransform->anchoredPosition;
    restScale_ = rectTransform->scale;
    rectTransform->anchoredPosition += Vec2{0.0f, 150.0f};
    rectTransform->scale = {1.1f, 1.1f};
}

void DragHandlerScript::OnBeginDrag(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnBeginDrag " + BlockPuzzleText::Event(e));
    canvasGroup->alpha = 0.9f;
    canvasGroup->blocksRaycasts = false;
    // Drawn over the other slots while it travels.
    if (GameObject* holder = gameObject().parent()) holder->SetAsLastSibling();
}

void DragHandlerScript::OnDrag(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnDrag " + BlockPuzzleText::Event(e));
    rectTransform->anchoredPosition += PointerMotionInParent(gameObject(), e.delta);
}

void DragHandlerScript::OnEndDrag(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnEndDrag " + BlockPuzzleText::Event(e));
    // Restored ahead of the early returns below, so each outcome leaves the block opaque and able
    // to be hit again.
    canvasGroup->alpha = 1.0f;
    canvasGroup->blocksRaycasts = true;
    // Released over a slot, the slot takes it. Anywhere else it stays where it was let go, unless it
    // would lie on another block: then it goes back to where it was picked up.
    if (OverSlot(e.hit)) return;
    GameObject& self = gameObject();
    if (!LiesOnAnotherBlock(self)) return;
    Log::Info("DragHandlerScript: " + self.name + " would lie on another block; back to where it was");
    rectTransform->anchoredPosition = restPosition_;
    rectTransform->scale = restScale_;
}
