/*
 * Combines the CanvasGroup settings of an object and its ancestors by walking the parent links to
 * the root, so a group of alpha 0.5 inside another of 0.5 gives 0.25.
 */
#include "platform/ui/canvas_group.hpp"

#include <algorithm>

#include "platform/engine/game_object.hpp"

float GroupAlpha(const GameObject& object) {
    float alpha = 1.0f;
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>()) alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    return alpha;
}

bool GroupBlocksRaycasts(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) return false;
    return true;
}
