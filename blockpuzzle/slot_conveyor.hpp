#pragma once
// The three-slot conveyor shared by Controller and Spawn: a new block enters the left slot from
// the entry point, and the blocks ahead of it move one slot to the right. A block in a slot is that
// slot object's child; the slot's first child is the one handed on.
#include <string>

#include "platform/engine/prefab.hpp"
#include "platform/engine/vec2.hpp"

class GameObject;

namespace Conveyor {

enum class Shift {
    None,    // an unknown key: nothing moves
    Left,    // a new block enters the left slot (0.5 s)
    Middle,  // left -> middle, then a new block into the left slot (0.6 s each)
    Right,   // middle -> right, left -> middle, then a new block into the left slot (0.6 s each)
};

struct Slots {
    GameObject* left = nullptr;
    GameObject* middle = nullptr;
    GameObject* right = nullptr;
};

/// The tag of a block pushed off the conveyor's end, on its way out (it is destroyed on arrival).
inline constexpr const char* kLeavingTag = "leaving";

/// The canvas point where new blocks appear: 312 left of and 150 below the left slot.
Vec2 EntryPoint(const Slots& slots);

/// Runs a shift. The new block is made from `prefab` (nullptr or empty: none enters, with an error
/// line) at the entry point before anything moves; each move tweens to the slot's point and
/// reparents at once, keeping the world position. A slot that must hand on its block but holds
/// none hands on nothing, and the rest of the shift goes on. After a right shift the right slot keeps
/// its newest block: the older ones slide off to the right (0.6 s) and are then destroyed, so
/// just after the shift a full conveyor's right slot still holds two. Returns the new block, or
/// nullptr.
GameObject* Run(Shift shift, const Slots& slots, const Prefab* prefab);

}  // namespace Conveyor
