#include "platform/ui/raycast_tree.hpp"

#include "platform/engine/engine.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/widgets.hpp"

void RaycastTree::Rebuild(Engine& engine) {
    nodes_.clear();
    auto visit = [&](auto&& self, GameObject& o, int parent) -> void {
        int index = static_cast<int>(nodes_.size());
        // The tree changes with nearly every move on a board, but most of its objects stay.
        const auto& [graphic, group, scrollView] = components_.Of(o);
        nodes_.push_back({&o, graphic, group, scrollView != nullptr, parent, 0});
        for (GameObject* child : o.children()) self(self, *child, index);
        nodes_[static_cast<std::size_t>(index)].end = static_cast<int>(nodes_.size());
    };
    for (GameObject* r : engine.roots()) visit(visit, *r, -1);
    placed_.resize(nodes_.size());
    version_ = engine.structureVersion();
}

GameObject* RaycastTree::Hit(Engine& engine, Vec2 canvas) {
    if (version_ != engine.structureVersion()) Rebuild(engine);
    const Vec2 canvasSize = engine.canvasSize();
    GameObject* best = nullptr;  // later in drawing order is on top
    for (std::size_t i = 0; i < nodes_.size();) {
        const Node& n = nodes_[i];
        const GameObject& o = *n.object;
        if (!o.activeSelf() || o.pendingDestroy() || (n.group && !n.group->blocksRaycasts)) {
            i = static_cast<std::size_t>(n.end);
            continue;
        }
        // Placed from the parent, as the draw list places them.
        const auto p = static_cast<std::size_t>(n.parent);
        const WorldPlacement& placed = placed_[i] =
            n.parent >= 0 ? PlaceIn(o.rect, &nodes_[p].object->rect, &placed_[p], canvasSize)
                          : PlaceIn(o.rect, nullptr, nullptr, canvasSize);
        const Vec2 bl = placed.bottomLeft, size = placed.size;
        bool inside = canvas.x >= bl.x && canvas.x <= bl.x + size.x && canvas.y >= bl.y && canvas.y <= bl.y + size.y;
        if (n.graphic && n.graphic->raycastTarget && inside) best = n.object;
        if (!inside && n.scrollView) {
            i = static_cast<std::size_t>(n.end);  // what a scroll view clips away is not there
            continue;
        }
        ++i;
    }
    return best;
}
