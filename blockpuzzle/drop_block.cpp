#include "blockpuzzle/drop_block.hpp"

#include "blockpuzzle/debug_text.hpp"
#include "blockpuzzle/spawn.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

void DropBlock::OnDrop(const PointerEventData& e) {
    Log::Info("OnDroPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP");
    Log::Info(BlockPuzzleText::Event(e));
    GameObject& slot = gameObject();
    GameObject* block = e.pressTarget;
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
