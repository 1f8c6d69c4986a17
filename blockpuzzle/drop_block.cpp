#include "blockpuzzle/drop_block.hpp"

#include "blockpuzzle/debug_text.hpp"
#include "blockpuzzle/drag_handler.hpp"
#include "blockpuzzle/spawn.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

void DropBlock::OnDrop(const PointerEventData& e) {
    Log::Info("OnDroPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP");
    Log::Info(BlockPuzzleText::Event(e));
    GameObject& slot = gameObject();
    GameObject* block = e.pressTarget;
    // A tray shape is only tried on for size: its release has put it back in the tray and fed the
    // conveyor, so the slot neither takes it nor shifts again.
    if (block && block->GetComponent<DragHandler>()) {
        Log::Info("DropBlock: " + block->name + " belongs to the tray; " + slot.name + " leaves it there");
        return;
    }
    // A slot cannot hold itself or what it hangs under.
    if (block && block != &slot && !slot.IsDescendantOf(block)) {
        slot.engine().tweens().Move(block->ref(), slot.WorldPosition(), 0.2);
        block->SetParent(&slot, /*keepWorldPosition=*/true);
    }
    GameObject* o = spawnGameObject.Get();
    Spawn* spawn = o ? o->GetComponent<Spawn>() : nullptr;
    if (!spawn) {
        Log::Error("DropBlock on \"" + slot.name + "\" has no spawnGameObject with a Spawn; set it in the scene");
        return;
    }
    spawn->spawnBloack("Right");
}
