#pragma once
// A UI group: fades an object and everything under it, and can let pointer rays pass through it.
#include "platform/engine/component.hpp"

class GameObject;

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;           // multiplies the alpha of every graphic in the subtree (0..1)
    bool blocksRaycasts = true;   // false: no graphic in the subtree catches the pointer
};

/// The product of the alphas of the groups on the object and its ancestors (1 with none).
float GroupAlpha(const GameObject& object);
/// False when a group on the object or an ancestor lets rays pass.
bool GroupBlocksRaycasts(const GameObject& object);
