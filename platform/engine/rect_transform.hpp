#pragma once
// The rectangle of a scene object, in canvas units relative to its parent.
#include "platform/engine/vec2.hpp"

struct RectTransform {
    Vec2 anchor{0.5f, 0.5f};     // point inside the parent's rectangle (0..1) that the position is relative to
    Vec2 pivot{0.5f, 0.5f};      // point inside this rectangle (0..1) that sits at the anchored position
    Vec2 anchoredPosition{};     // offset of the pivot from the anchor, in the parent's units
    Vec2 size{100.0f, 100.0f};   // width and height in own units
    float rotation = 0.0f;       // degrees, counter-clockwise; drawing only, children are not rotated
    Vec2 scale{1.0f, 1.0f};
};

/// The canvas point a child's anchoredPosition is measured from: its anchor inside the parent's
/// rectangle, given the parent's world position and world scale.
inline Vec2 ChildOrigin(Vec2 parentWorld, Vec2 parentScale, const RectTransform& parent, Vec2 childAnchor) {
    return parentWorld + (childAnchor - parent.pivot) * parent.size * parentScale;
}
