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

/// An object's place on the canvas: its pivot's world position, its world scale and its rectangle.
struct WorldPlacement {
    Vec2 position, scale, bottomLeft, size;
};

/// The placement of `r` inside a parent placed at `parentPlacement` (nullptr: a root, placed on a
/// canvas of canvasSize). Walking a tree top-down with it places every object once.
inline WorldPlacement PlaceIn(const RectTransform& r, const RectTransform* parent, const WorldPlacement* parentPlacement,
                              Vec2 canvasSize) {
    Vec2 origin = canvasSize * r.anchor, parentScale{1.0f, 1.0f};
    if (parent) {
        parentScale = parentPlacement->scale;
        origin = ChildOrigin(parentPlacement->position, parentScale, *parent, r.anchor);
    }
    WorldPlacement p;
    p.position = origin + r.anchoredPosition * parentScale;
    p.scale = parentScale * r.scale;
    p.size = r.size * p.scale;
    p.bottomLeft = p.position - r.pivot * p.size;
    return p;
}
