#include "platform/ui/raycast_tree.hpp"

#include "platform/engine/engine.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/widgets.hpp"

const RaycastTree::Lookup& RaycastTree::LookUp(const GameObject& o) {
    // The tree changes with nearly every move on a board, but most of its objects stay: looking
    // their components up again (a dynamic_cast each) was most of the cost of a press.
    ObjectRef ref = o.ref();
    if (ref.index >= bySlot_.size()) bySlot_.resize(ref.index + 1);
    Lookup& l = bySlot_[ref.index];
    if (l.generation != ref.generation || l.componentCount != o.components().size())
        l = {ref.generation, o.components().size(), o.GetComponent<Graphic>(), o.GetComponent<CanvasGroup>(),
             o.GetComponent<ScrollView>() != nullptr};
    return l;
}

void RaycastTree::Rebuild(Engine& engine) {
    nodes_.clear();
    auto visit = [&](auto&& self, GameObject& o, int parent) -> void {
        int index = static_cast<int>(nodes_.size());
        const Lookup& l = LookUp(o);
        nodes_.push_back({&o, l.graphic, l.group, l.scrollView, parent, 0});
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
