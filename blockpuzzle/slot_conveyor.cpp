#include "blockpuzzle/slot_conveyor.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/canvas_group.hpp"

namespace Conveyor {

namespace {
constexpr float kEnterSeconds = 0.5f;
constexpr float kShiftSeconds = 0.6f;
constexpr float kExitDistance = 700.0f;  // far enough right to be off the screen

void MoveInto(GameObject& block, GameObject& slot, float seconds) {
    block.engine().tweens().Move(block.ref(), slot.WorldPosition(), seconds);
    block.SetParent(&slot, /*keepWorldPosition=*/true);
}

// An empty slot has nothing to hand on; the shift goes on without it, so the slot it would have
// fed stays as it is and the new block still enters.
void HandOn(GameObject& from, GameObject& to, float seconds) {
    for (GameObject* block : from.children())
        if (block->tag != kLeavingTag) return MoveInto(*block, to, seconds);
    Log::Info("Slot " + from.name + " holds no block to hand on to " + to.name);
}

// The right slot is the conveyor's end: a block pushed in there pushes the older ones out over the
// right edge, so the slot never piles up. They stay its children (not pickable) until they are gone.
void PushOffTheEnd(GameObject& right) {
    std::vector<GameObject*> blocks = right.children();
    if (blocks.size() < 2) return;
    blocks.pop_back();  // the newest stays
    for (GameObject* old : blocks) {
        if (old->tag == kLeavingTag) continue;
        old->tag = kLeavingTag;
        if (auto* group = old->GetComponent<CanvasGroup>()) group->blocksRaycasts = false;
        Engine& engine = old->engine();
        ObjectRef ref = old->ref();
        engine.tweens().Move(ref, right.WorldPosition() + Vec2{kExitDistance, 0.0f}, kShiftSeconds, kDefaultEase,
                             [&engine, ref] { engine.Destroy(ref); });
    }
}
}  // namespace

Vec2 EntryPoint(const Slots& slots) { return slots.left->WorldPosition() + Vec2{-312.0f, -150.0f}; }

GameObject* Run(Shift shift, const Slots& slots, const Prefab* prefab) {
    if (shift == Shift::None) return nullptr;
    Engine& engine = slots.left->engine();
    GameObject* block = nullptr;
    if (!prefab || !*prefab) {
        Log::Error("The conveyor has no block template for this slot; fill the block templates in the scene");
    } else if ((block = engine.Instantiate(*prefab, nullptr))) {
        block->rect.rotation = 0.0f;
        block->SetWorldPosition(EntryPoint(slots));
    }
    float seconds = shift == Shift::Left ? kEnterSeconds : kShiftSeconds;
    if (shift == Shift::Right) HandOn(*slots.middle, *slots.right, kShiftSeconds);
    if (shift != Shift::Left) HandOn(*slots.left, *slots.middle, kShiftSeconds);
    if (block) MoveInto(*block, *slots.left, seconds);
    if (shift == Shift::Right) PushOffTheEnd(*slots.right);
    return block;
}

}  // namespace Conveyor
