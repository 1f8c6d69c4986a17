#pragma once
// Draws the engine's UI tree with an SDL renderer: images (sprites from a sprite source, or plain
// rectangles), text labels and buttons, in tree order, with rotation, tint, alpha and the alpha of
// the UI groups above them. Draw() skips
// the work when the picture is the same as last time, so an idle screen costs almost nothing.
// Main thread only.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/vec2.hpp"
#include "platform/sdl/sdl_text.hpp"

class Engine;
class GameObject;
class Button;
class Image;
class Text;
class CanvasGroup;

struct RenderHooks {
    /// Pixels (0xAARRGGBB) of a named sprite at a size; false for an unknown name.
    std::function<bool(const std::string& name, int w, int h, std::vector<std::uint32_t>& argb)> sprite;
    /// Turns the text of a label marked as legacy-encoded into Unicode for drawing.
    std::function<std::string(const std::string&)> legacyText;
};

class UiRenderer {
public:
    UiRenderer(SDL_Renderer* renderer, RenderHooks hooks);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Draws the current frame into the renderer's target if it differs from the last one drawn
    /// (always with force). Returns whether it drew; the caller presents.
    bool Draw(Engine& engine, bool force = false);

private:
    struct Item {
        enum Kind { Fill, Sprite, Label } kind;
        std::string key;  // sprite name or text
        SDL_Rect dst;
        double angle;
        SDL_Color color;
        int px = 0;       // text size in pixels
        bool bold = false;
        int align = 1;    // 0 left, 1 centre, 2 right
        SDL_Rect clip{0, 0, -1, -1};  // drawn only inside (a scroll view's viewport); w < 0: anywhere
        bool operator==(const Item& o) const;
    };
    struct Texture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    // The drawable objects in tree order, rebuilt when the tree changes.
    struct Node {
        GameObject* object;
        Image* image;
        Text* text;
        Button* button;  // drawn dimmed while not interactable
        CanvasGroup* group;  // fades the subtree
        bool clips;          // a scroll view: its subtree is drawn inside its rectangle only
        int parent;   // index, or -1 for a root
        int end;      // one past the last node of this subtree
    };
    void RebuildNodes(Engine& engine);
    void Collect(Engine& engine, std::vector<Item>& out);
    Texture SpriteTexture(const std::string& name, int w, int h);
    const std::string& LegacyText(const std::string& text);  // transcoded once, then remembered
    Texture TextTexture(const Item& item);
    void Render(const std::vector<Item>& items);

    SDL_Renderer* renderer_;
    RenderHooks hooks_;
    SdlText text_;
    std::unordered_map<std::string, Texture> sprites_;
    std::unordered_map<std::string, Texture> texts_;
    std::unordered_map<std::string, std::string> legacy_;
    std::vector<Node> nodes_;
    std::uint64_t nodesVersion_ = ~0ull;
    std::vector<Vec2> worldPos_, worldScale_;
    std::vector<float> worldAlpha_;
    std::vector<SDL_Rect> worldClip_;  // the clip of each node's subtree (w < 0: none)
    std::vector<Item> items_, last_;
    bool drawnOnce_ = false;
};
