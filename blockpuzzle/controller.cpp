/*
 * Turns a slot key into a conveyor shift and runs it with a randomly picked template. The slots
 * are checked first, then their positions are logged, and only a known key reaches the pick and
 * Conveyor::Run.
 */
#include "blockpuzzle/controller.hpp"

#include "blockpuzzle/debug_text.hpp"
#include "blockpuzzle/slot_conveyor.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

void Controller::BlockSpawn(std::string blockPosition) {
    Conveyor::Slots slots{leftBlock.Get(), middleBlock.Get(), rightBlock.Get()};
    // All three slots are required whichever key is given, because each is dereferenced for the
    // log below.
    if (!slots.left || !slots.middle || !slots.right) {
        Log::Error("Controller on \"" + gameObject().name + "\" needs its three slots set in the scene");
        return;
    }
    Log::Info(gameObject().name);
    Log::Info(BlockPuzzleText::Point(slots.left->WorldPosition()));
    Log::Info(BlockPuzzleText::Point(slots.middle->WorldPosition()));
    Log::Info(BlockPuzzleText::Point(slots.right->WorldPosition()));
    Conveyor::Shift shift = blockPosition == "BlockLeft"     ? Conveyor::Shift::Left
                            : blockPosition == "BlockMiddle" ? Conveyor::Shift::Middle
                            : blockPosition == "BlockRight"  ? Conveyor::Shift::Right
                                                             : Conveyor::Shift::None;
    // Leaving before the pick means an unknown key draws no random number.
    if (shift == Conveyor::Shift::None) return;
    // Stays null when the template list is empty, and Run is still called.
    const Prefab* prefab = nullptr;
    if (!blockPrefab.empty())
        prefab = &blockPrefab[static_cast<std::size_t>(
            gameObject().engine().random().Range(0, static_cast<int>(blockPrefab.size())))];
    Conveyor::Run(shift, slots, prefab);
}
