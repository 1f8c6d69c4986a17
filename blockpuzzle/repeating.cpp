/*
 * Start caches the collider and its width; Update then checks each frame whether the tile must
 * jump.
 */
#include "blockpuzzle/repeating.hpp"

#include "blockpuzzle/debug_text.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics2d/box_collider2d.hpp"

void Repeating::Start() {
    col = gameObject().GetComponent<BoxCollider2D>();
    if (!col) {
        Log::Error("Repeating on \"" + gameObject().name + "\" needs a BoxCollider2D for its width");
        return;
    }
    len = col->width();
    Log::Info(std::to_string(len));
}

void Repeating::Update() {
    Vec2 p = gameObject().rect.anchoredPosition;
    // Tested first to spare the formatting every frame when Info is off.
    if (Log::Enabled(LogLevel::Info)) Log::Info(BlockPuzzleText::Point(p));
    if (col && p.x < -len) RepositionBackground();
}

void Repeating::RepositionBackground() {
    Vec2& p = gameObject().rect.anchoredPosition;
    // Adding keeps the overshoot: at width 20, -20.5 becomes 19.5.
    p = {p.x + 2.0f * len, p.y};
}
