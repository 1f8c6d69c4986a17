#pragma once
// Repeating: one of two background tiles laid side by side. Once the tile has drifted more than
// its own width left of the origin it jumps two widths right, behind the other tile, so the
// background never ends. Positions are the tile's anchored position (its physics frame).
#include "platform/engine/component.hpp"

class BoxCollider2D;

class Repeating : public Component {
public:
    void Start() override;
    void Update() override;
    /// Moves the tile two widths to the right.
    void RepositionBackground();

    float len() const { return len_; }

private:
    BoxCollider2D* col_ = nullptr;
    float len_ = 0.0f;  // the collider's width
};
