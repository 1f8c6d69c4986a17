#pragma once
// Rasterises the UI's draw list (platform/ui/draw_list.hpp) with an SDL renderer: plain
// rectangles, sprites from a sprite source and shaped text, converted from canvas units to
// pixels. Draw() skips the work when the picture is the same as last time, so an idle screen
// costs almost nothing. Called on the main thread; it runs workers of its own for a new screen.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/vec2.hpp"
#include "platform/sdl/sdl_text.hpp"
#include "platform/ui/draw_list.hpp"

class Engine;
class GameObject;

struct RenderHooks {
    /// Pixels (0xAARRGGBB) of a named sprite at a size; false for an unknown name. Called on a
    /// worker thread too (a new screen's sprites are painted beside its text): it must only
    /// write `argb`.
    std::function<bool(const std::string& name, int w, int h, std::vector<std::uint32_t>& argb)> sprite;
    /// Turns the text of a label marked as legacy-encoded into Unicode for drawing.
    std::function<std::string(const std::string&)> legacyText;
    /// For a sprite whose rows are each one colour between two ends: each end's width in pixels at
    /// w x h (0: whole rows, at any width), or -1. Such a sprite, unturned, is painted (with
    /// `spriteColumns`) as its two ends and one column between them at the size it is drawn; the
    /// ends are copied and the rows between filled in: no picture of its size is kept and none
    /// smaller is scaled.
    std::function<int(const std::string& name, int w, int h)> rowEnds;
    /// Columns [x0, x1) of a sprite at w x h, as `sprite` paints them. Called on a worker too.
    std::function<bool(const std::string& name, int w, int h, int x0, int x1, std::vector<std::uint32_t>& argb)>
        spriteColumns;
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
        int caret = 0;    // 0 none, 1 before the text, 2 after it
        SDL_Color caretColor{0, 0, 0, 255};
        bool operator==(const Item& o) const;
    };
    struct Texture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool opaque = false;  // every pixel: copied without blending unless faded
        // A sprite of one-colour rows: the colours of the rows between its ends, and its ends
        // (`texture` the left one) `ends` pixels wide.
        const std::vector<std::uint32_t>* rows = nullptr;
        SDL_Texture* right = nullptr;
        int ends = 0;
    };
    // A sprite to paint: the size its texture gets, and its key in the cache.
    struct SpriteSize {
        std::string name, key;
        int w = 0, h = 0;
        bool exact = false;  // at the size drawn, not rounded
        int ends = -1;       // >= 0: painted as ends and rows (RenderHooks::rowEnds)
    };
    struct Painted {
        SpriteSize size;
        bool known = false;
        std::vector<std::uint32_t> pixels;  // the picture, or a row sprite's left end
        std::vector<std::uint32_t> middle, right;  // a row sprite's column between its ends, its right end
    };
    // A label to set: its key in the cache and the picture made for it.
    struct Written {
        const Item* item;
        std::string key;
        SDL_Surface* surface;
    };
    // The draw list in screen pixels, as SDL draws it.
    void ToPixels(Engine& engine, const std::vector<DrawItem>& list, std::vector<Item>& out);
    SpriteSize SizeFor(const std::string& name, int w, int h, double angle);
    Texture SpriteTexture(const std::string& name, int w, int h, double angle);
    Texture Upload(Painted& painted);
    /// Paints the frame's sprites that have no texture yet on a worker thread and sets its new
    /// labels on this one and another worker, then makes their textures.
    void PrepareNew(const std::vector<Item>& items);
    const std::string& LegacyText(const std::string& text);  // transcoded once, then remembered
    static std::string TextKey(const Item& item);
    Texture TextTexture(const Item& item, const std::string& key);
    /// The label's picture (the caller owns it), or nullptr; on any thread, with fonts it alone uses.
    static SDL_Surface* TextSurface(SdlText& text, const Item& item);
    Texture UploadText(const std::string& key, SDL_Surface* surface);
    void Render(const std::vector<Item>& items);
    /// An unturned sprite drawn at another size than its texture's.
    void CopyScaledInBands(const Texture& t, const SDL_Rect& dst);
    /// Paints a sprite (on any thread): its picture, or a row sprite's ends and middle column.
    void PaintSprite(Painted& painted) const;
    SDL_Texture* MakeTexture(const std::vector<std::uint32_t>& pixels, int w, int h, bool* opaque = nullptr);
    /// A sprite of one-colour rows: its ends copied, the rows between filled in, tinted as a
    /// texture's copy would be.
    void DrawRowSprite(const Texture& t, const Item& item);
    void FillRows(const std::vector<std::uint32_t>& rows, const SDL_Rect& dst, SDL_Color color);

    SDL_Renderer* renderer_;
    RenderHooks hooks_;
    SdlText text_;
    SdlText asideText_;  // the label worker's fonts: a font's glyphs are made on one thread at a time
    std::unordered_map<std::string, Texture> sprites_;
    std::unordered_map<std::string, std::vector<std::uint32_t>> rowColours_;  // of the row sprites
    std::unordered_map<std::string, int> exactSizes_;  // per sprite name: sizes drawn exactly
    std::unordered_map<std::string, Texture> texts_;
    std::unordered_map<std::string, std::string> legacy_;
    DrawListBuilder builder_;
    std::vector<DrawItem> drawList_;
    std::vector<Item> items_, last_;
    std::vector<std::string> textKeys_;  // of the labels of the items being drawn, by index
    bool drawnOnce_ = false;
};
