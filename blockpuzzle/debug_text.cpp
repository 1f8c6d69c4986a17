/*
 * Builds the text of debug lines; Event formats both of its vectors through Point.
 */
#include "blockpuzzle/debug_text.hpp"

#include <cstdio>

#include "platform/engine/game_object.hpp"

namespace BlockPuzzleText {

std::string Point(Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, 0.00)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buf;
}

std::string Event(const PointerEventData& e) {
    // A pointer event may have no hit or pressed object; null prints as "none".
    auto name = [](const GameObject* o) { return o ? o->name : std::string("none"); };
    return "pointer at " + Point(e.position) + ", moved " + Point(e.delta) + ", over " + name(e.hit) + ", pressed " +
           name(e.pressTarget);
}

}  // namespace BlockPuzzleText
