/*
 * Flattens the object tree into draw items in one forward pass. RebuildNodes caches the tree in
 * depth-first order, parents before children, and Build then walks that array, working out each
 * node's placement, alpha, clip and disabled state from the entries its parent has already filled
 * in. Those entries live in arrays that share the node's index, so they must be resized with the
 * nodes. Items come out in visiting order, an object's image before its text, which puts children
 * and later siblings on top.
 */
#include "platform/ui/draw_list.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/scroll_view.hpp"

namespace {
Color WithAlpha(Color c, float alpha) {
    c.a = static_cast<std::uint8_t>(std::lround(c.a * std::clamp(alpha, 0.0f, 1.0f)));
    return c;
}

std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// A button that cannot be pressed: its colour mostly drained to a darker grey, so that it reads as
// off next to the buttons that work, whatever their colour.
Color Disabled(Color c) {
    // Luminance weights give the grey. Pure red has grey 76.5 and comes out as 75, 36, 36.
    float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    auto mix = [grey](std::uint8_t v) { return Channel((0.25f * v + 0.75f * grey) * 0.62f); };
    return Color{mix(c.r), mix(c.g), mix(c.b), c.a};
}

// A button held down: darker, as if pushed into the screen.
Color Pressed(Color c) { return Color{Channel(c.r * 0.72f), Channel(c.g * 0.72f), Channel(c.b * 0.72f), c.a}; }

constexpr float kPressedScale = 0.94f;     // a held button shrinks about its centre
constexpr float kDisabledTextAlpha = 0.55f;  // the caption of a button that cannot be pressed
}  // namespace

// A hidden caret's colour is left out, so a change to it alone leaves two items equal.
bool DrawItem::operator==(const DrawItem& o) const {
    return kind == o.kind && key == o.key && bottomLeft == o.bottomLeft && size == o.size && rotation == o.rotation &&
           color == o.color && fontSize == o.fontSize && bold == o.bold && legacyText == o.legacyText &&
           align == o.align && clipped == o.clipped && clipBottomLeft == o.clipBottomLeft && clipSize == o.clipSize &&
           caret == o.caret && (caret == TextCaret::None || caretColor == o.caretColor);
}

DrawListBuilder::Clip DrawListBuilder::Intersect(const Clip& outer, const Clip& inner) {
    if (!outer.on) return inner;
    Vec2 lo{std::max(outer.bottomLeft.x, inner.bottomLeft.x), std::max(outer.bottomLeft.y, inner.bottomLeft.y)};
    Vec2 hi{std::min(outer.bottomLeft.x + outer.size.x, inner.bottomLeft.x + inner.size.x),
            std::min(outer.bottomLeft.y + outer.size.y, inner.bottomLeft.y + inner.size.y)};
    // Rectangles that do not meet would give a negative extent, so it is held at zero.
    return {true, lo, {std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)}};
}

// The comparisons are strict: rectangles that share only an edge do not overlap.
bool DrawListBuilder::Overlaps(const Clip& clip, Vec2 bottomLeft, Vec2 size) {
    return bottomLeft.x < clip.bottomLeft.x + clip.size.x && clip.bottomLeft.x < bottomLeft.x + size.x &&
           bottomLeft.y < clip.bottomLeft.y + clip.size.y && clip.bottomLeft.y < bottomLeft.y + size.y;
}

void DrawListBuilder::RebuildNodes(Engine& engine) {
    nodes_.clear();
    auto visit = [&](auto&& self, GameObject& o, int parent) -> void {
        int index = static_cast<int>(nodes_.size());
        const auto& [image, text, button, group, scrollView] = components_.Of(o);
        nodes_.push_back({&o, image, text, button, group, scrollView != nullptr, parent, 0});
        for (GameObject* child : o.children()) self(self, *child, index);
        // Known only after the children are added. It is written through the index because
        // push_back in the recursion may move the nodes. A first root with two childless children
        // gets end 3; the children get 2 and 3.
        nodes_[static_cast<std::size_t>(index)].end = static_cast<int>(nodes_.size());
    };
    for (GameObject* r : engine.roots()) visit(visit, *r, -1);
    // Entries of hidden nodes keep old values, which Build does not read because it skips their
    // descendants as well.
    placed_.resize(nodes_.size());
    worldAlpha_.resize(nodes_.size());
    worldClip_.resize(nodes_.size());
    worldDisabled_.resize(nodes_.size());
    nodesVersion_ = engine.structureVersion();
}

void DrawListBuilder::Build(Engine& engine, std::vector<DrawItem>& out) {
    out.clear();
    if (nodesVersion_ != engine.structureVersion()) RebuildNodes(engine);
    const Vec2 canvas = engine.canvasSize();
    for (std::size_t i = 0; i < nodes_.size();) {
        const Node& n = nodes_[i];
        GameObject& o = *n.object;
        // Checking the object's own flag is enough, since a hidden ancestor would already have
        // jumped past this node.
        if (!o.activeSelf() || o.pendingDestroy()) {
            i = static_cast<std::size_t>(n.end);  // the whole subtree is hidden
            continue;
        }
        // World position, scale and alpha from the parent's, computed once per object per frame.
        float alpha = 1.0f;
        Clip clip;
        bool disabled = false;  // inside (or on) a button that cannot be pressed
        const RectTransform* parent = nullptr;
        const WorldPlacement* parentPlacement = nullptr;
        if (n.parent >= 0) {
            auto p = static_cast<std::size_t>(n.parent);
            alpha = worldAlpha_[p];
            clip = worldClip_[p];
            disabled = worldDisabled_[p] != 0;
            parent = &nodes_[p].object->rect;
            parentPlacement = &placed_[p];
        }
        WorldPlacement place = PlaceIn(o.rect, parent, parentPlacement, canvas);
        // Done before the placement is stored, so that children inherit the smaller scale. A
        // button 100 wide becomes 94 and its left edge moves in by 3.
        if (n.button && n.button->interactable && n.button->pressed()) {
            // The button and everything on it shrink about its centre while held.
            Vec2 centre = place.bottomLeft + place.size * 0.5f;
            place.scale = place.scale * kPressedScale;
            place.size = place.size * kPressedScale;
            place.bottomLeft = centre - place.size * 0.5f;
            place.position = place.bottomLeft + o.rect.pivot * place.size;
        }
        // Not set back to false for a nested button that is interactable, so the state reaches the
        // whole subtree.
        if (n.button && !n.button->interactable) disabled = true;
        worldDisabled_[i] = disabled ? 1 : 0;
        const WorldPlacement& placed = placed_[i] = place;
        const Vec2 scale = placed.scale, size = placed.size, bl = placed.bottomLeft;
        // Applied before drawing, so a group also fades its own object's image and text.
        if (n.group) alpha *= std::clamp(n.group->alpha, 0.0f, 1.0f);
        worldAlpha_[i] = alpha;
        // A scroll view clips its subtree; its own picture is clipped only by the views around it.
        worldClip_[i] = n.clips ? Intersect(clip, {true, bl, size}) : clip;
        // Advances before the early exits below, which would otherwise repeat the same node
        // forever.
        ++i;
        if (!n.image && !n.text) continue;
        // What a scroll view has moved out of its viewport is not drawn at all.
        if (clip.on && !Overlaps(clip, bl, size)) continue;
        auto applyClip = [&clip](DrawItem& item) {
            item.clipped = clip.on;
            item.clipBottomLeft = clip.bottomLeft;
            item.clipSize = clip.size;
        };
        if (const Image* img = n.image) {
            Color tint = img->color;
            if (n.button && !n.button->interactable)
                tint = Disabled(tint);
            else if (n.button && n.button->pressed())
                tint = Pressed(tint);
            Color c = WithAlpha(tint, alpha);
            if (c.a != 0 && size.x > 0 && size.y > 0) {
                DrawItem item;
                item.kind = img->sprite.empty() ? DrawItem::Fill : DrawItem::Sprite;
                item.key = img->sprite;
                item.bottomLeft = bl;
                item.size = size;
                item.rotation = o.rect.rotation;
                item.color = c;
                applyClip(item);
                out.push_back(std::move(item));
            }
        }
        if (const Text* t = n.text) {
            // Text dims anywhere under a disabled button, while the grey tint above is for the
            // button's own image only.
            Color c = WithAlpha(t->color, disabled ? alpha * kDisabledTextAlpha : alpha);
            // An empty label is still emitted when it has a caret, so the cursor shows in an empty
            // field.
            if ((t->text.empty() && t->caret == TextCaret::None) || c.a == 0) continue;
            DrawItem item;
            item.kind = DrawItem::Label;
            item.key = t->text;
            item.bottomLeft = bl;
            item.size = size;
            item.rotation = o.rect.rotation;
            item.color = c;
            item.fontSize = t->fontSize * scale.y;
            item.bold = t->bold;
            item.legacyText = t->legacyBengali;
            item.align = t->align;
            applyClip(item);
            item.caret = t->caret;
            item.caretColor = WithAlpha(t->caretColor, alpha);
            out.push_back(std::move(item));
        }
    }
}
