#pragma once
// How the block-puzzle components write points and pointer events into debug lines.
#include <string>

#include "platform/engine/vec2.hpp"
#include "platform/ui/pointer_events.hpp"

namespace BlockPuzzleText {
/// "(x, y, 0.00)" with two decimals: a point of the canvas with z = 0.
std::string Point(Vec2 p);
/// The pointer position, its movement and the objects it hit and pressed, on one line.
std::string Event(const PointerEventData& e);
}  // namespace BlockPuzzleText
