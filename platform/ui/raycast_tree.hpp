#pragma once
// What the pointer hits: the scene's tree kept flat with the components a hit test reads, made
// again only when the tree changes (objects or components added, removed, moved or reordered).
// Positions and the shown flags are read at each test, so a test sees the frame as it is then.
#include <cstdint>
#include <vector>

#include "platform/engine/component_lookup.hpp"
#include "platform/engine/rect_transform.hpp"

class Engine;
class GameObject;
class Graphic;
class CanvasGroup;
class ScrollView;

class RaycastTree {
public:
    /// The last shown raycast target in drawing order whose rectangle holds the canvas point, or
    /// nullptr. A UI group that lets rays pass hides its subtree from the test, and what a scroll
    /// view shows outside its own rectangle is not there.
    GameObject* Hit(Engine& engine, Vec2 canvas);

private:
    struct Node {
        GameObject* object;
        const Graphic* graphic;
        const CanvasGroup* group;
        bool scrollView;
        int parent;  // index, -1 for a root
        int end;     // one past the last node of its subtree
    };
    void Rebuild(Engine& engine);

    std::vector<Node> nodes_;
    ComponentLookup<Graphic, CanvasGroup, ScrollView> components_;
    std::vector<WorldPlacement> placed_;
    std::uint64_t version_ = ~std::uint64_t{0};
};
