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

    /// The width taken from the collider at scene start (0 before, or without a collider).
    float tileWidth() const { return len; }

private:
    BoxCollider2D* col = nullptr;
    float len = 0.0f;  // the collider's width
};
