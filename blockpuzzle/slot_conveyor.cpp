#include "blockpuzzle/slot_conveyor.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace Conveyor {

namespace {
constexpr float kEnterSeconds = 0.5f;
constexpr float kShiftSeconds = 0.6f;

void MoveInto(GameObject& block, GameObject& slot, float seconds) {
    block.engine().tweens().Move(block.ref(), slot.WorldPosition(), seconds);
    block.SetParent(&slot, /*keepWorldPosition=*/true);
}

// An empty slot has nothing to hand on; the shift goes on without it, so the slot it would have
// fed stays as it is and the new block still enters.
void HandOn(GameObject& from, GameObject& to, float seconds) {
    if (from.children().empty()) {
        Log::Info("Slot " + from.name + " holds no block to hand on to " + to.name);
        return;
    }
    MoveInto(*from.children().front(), to, seconds);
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
    return block;
}

}  // namespace Conveyor
