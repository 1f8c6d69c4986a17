/*
 * Turns a shift name into a conveyor run with a randomly picked template. The slots are checked
 * first, because the debug lines and the conveyor dereference all three.
 */
#include "blockpuzzle/spawn.hpp"

#include "blockpuzzle/debug_text.hpp"
#include "blockpuzzle/slot_conveyor.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

void Spawn::spawnBloack(std::string name) {
    Conveyor::Slots slots{LeftBlock.Get(), middleBlock.Get(), rightBlock.Get()};
    if (!slots.left || !slots.middle || !slots.right) {
        Log::Error("Spawn on \"" + gameObject().name + "\" needs its three slots set in the scene");
        return;
    }
    Log::Info(name);
    Log::Info(BlockPuzzleText::Point(slots.left->WorldPosition()));
    Log::Info(BlockPuzzleText::Point(slots.middle->WorldPosition()));
    Log::Info(BlockPuzzleText::Point(slots.right->WorldPosition()));
    // The match is exact and case-sensitive, so "right" gives None, which returns before a random
    // number is drawn.
    Conveyor::Shift shift = name == "Left"     ? Conveyor::Shift::Left
                            : name == "Middle" ? Conveyor::Shift::Middle
                            : name == "Right"  ? Conveyor::Shift::Right
                                               : Conveyor::Shift::None;
    if (shift == Conveyor::Shift::None) return;
    // Always one of the first three; with fewer templates the pick may find none (reported by Run).
    auto index = static_cast<std::size_t>(gameObject().engine().random().Range(0, 3));
    // A null template still runs the shift: the waiting blocks move on, but no new one enters the
    // left slot.
    Conveyor::Run(shift, slots, index < blockPrefab.size() ? &blockPrefab[index] : nullptr);
}
