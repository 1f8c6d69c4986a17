/*
 * Draws a scene to a PNG through SaveScreenshot, reads it back and samples its colours. Every
 * surface goes through LoadArgbPng, so At and ColourShare can rely on one 32-bit layout.
 */
#include "tests/support/picture.hpp"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "assets/sprites.hpp"
#include "platform/sdl/screenshot.hpp"
#include "texts/bijoy.hpp"

SDL_Surface* LoadArgbPng(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return nullptr;
    // The file may decode to another pixel format; without this conversion the Uint32 reads below
    // would be wrong.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return s;
}

SDL_Surface* ShootScene(Engine& engine, const std::filesystem::path& folder, const std::string& name) {
    const char* keep = std::getenv("MATCH3_KEEP_SCREENSHOTS");
    std::string path = keep ? std::string(keep) + "/" + name : (folder / name).string();
    RenderHooks hooks;
    hooks.sprite = Assets::DrawSprite;
    hooks.rowsOfOneColour = Assets::RowsOfOneColour;
    hooks.legacyText = Texts::BijoyToUnicode;
    std::string error;
    if (!SaveScreenshot(engine, hooks, path, error)) {
        ADD_FAILURE() << "screenshot " << path << ": " << error;
        return nullptr;
    }
    SDL_Surface* s = LoadArgbPng(path);
    if (!s) ADD_FAILURE() << "cannot read " << path << ": " << IMG_GetError();
    return s;
}

SDL_Color Picture::At(int x, int y) const {
    // The pitch is the row length in bytes, padding included; divided by 4 it counts pixels. The
    // coordinates are not checked and must lie inside the picture.
    auto px = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    return {static_cast<Uint8>(px >> 16), static_cast<Uint8>(px >> 8), static_cast<Uint8>(px), 255};
}

// The rectangle must lie inside the surface and have an area, since neither the pixel reads nor
// the final division check it.
double ColourShare(SDL_Surface* s, SDL_Rect r, Uint8 red, Uint8 green, Uint8 blue, int tolerance) {
    int hits = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            Uint32 px = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
            int dr = (px >> 16 & 0xFF) - red, dg = (px >> 8 & 0xFF) - green, db = (px & 0xFF) - blue;
            // Compares squares to avoid a root, and the limit itself is excluded: with tolerance
            // 10, a pixel off by (6, 8, 0) gives 100 < 100 and does not count.
            hits += dr * dr + dg * dg + db * db < tolerance * tolerance;
        }
    return static_cast<double>(hits) / (r.w * r.h);
}
