#pragma once
// What the UI tree shows, as a flat list in drawing order: filled rectangles, sprites and text
// labels in canvas units (bottom-left origin), with their world scale, rotation, tint and alpha
// (a CanvasGroup's alpha and a button's pressed or disabled look already applied). A backend only
// rasterises it. The builder keeps the drawable objects between frames and rebuilds them when
// the tree changes, so an unchanged screen costs one pass over them. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component_lookup.hpp"
#include "platform/engine/vec2.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/widgets.hpp"

class Engine;
class GameObject;
class CanvasGroup;
class ScrollView;

struct DrawItem {
    enum Kind { Fill, Sprite, Label } kind = Fill;
    std::string key;        // sprite name, or the label's text (UTF-8, or legacy-encoded)
    Vec2 bottomLeft, size;  // canvas units, rotation not applied
    float rotation = 0;     // degrees, counter-clockwise, about the centre
    Color color;            // alpha includes the groups' alpha
    float fontSize = 0;     // canvas units, world scale applied
    bool bold = false;
    bool legacyText = false;  // the text is legacy-encoded: transcode it before drawing
    TextAlign align = TextAlign::Center;
    bool clipped = false;            // drawn only inside the clip (a scroll view's viewport)
    Vec2 clipBottomLeft, clipSize;   // canvas units
    TextCaret caret = TextCaret::None;  // a text cursor before or after the label's text
    Color caretColor;

    bool operator==(const DrawItem& o) const;
};

class DrawListBuilder {
public:
    /// Replaces `out` with what the engine's scene shows now.
    void Build(Engine& engine, std::vector<DrawItem>& out);

private:
    struct Node {
        GameObject* object;
        Image* image;
        Text* text;
        Button* button;      // drawn pressed while held, greyed while not interactable
        CanvasGroup* group;  // fades the subtree
        bool clips;          // a scroll view: its subtree shows inside its rectangle only
        int parent;          // index, or -1 for a root
        int end;             // one past the last node of this subtree
    };
    void RebuildNodes(Engine& engine);

    std::vector<Node> nodes_;
    std::uint64_t nodesVersion_ = ~0ull;
    ComponentLookup<Image, Text, Button, CanvasGroup, ScrollView> components_;
    std::vector<WorldPlacement> placed_;
    std::vector<float> worldAlpha_;
    std::vector<std::uint8_t> worldDisabled_;  // 1: inside a button that cannot be pressed
    struct Clip {
        bool on = false;
        Vec2 bottomLeft, size;
    };
    std::vector<Clip> worldClip_;  // what each node's subtree is clipped to
    static Clip Intersect(const Clip& outer, const Clip& inner);
    static bool Overlaps(const Clip& clip, Vec2 bottomLeft, Vec2 size);
};
