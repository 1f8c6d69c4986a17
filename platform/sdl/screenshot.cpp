#include "platform/sdl/screenshot.hpp"

#include <png.h>

#include "platform/engine/engine.hpp"

namespace {
// libpng's own writer (already loaded for the fonts): SDL_image would bring a dozen image
// libraries into every start of the game for this one call.
bool SavePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface->w);
    image.height = static_cast<png_uint_32>(surface->h);
    image.format = PNG_FORMAT_BGRA;  // SDL's ARGB8888 in memory order on a little-endian machine
    if (SDL_BYTEORDER == SDL_BIG_ENDIAN) image.format = PNG_FORMAT_ARGB;
    if (png_image_write_to_file(&image, path.c_str(), 0, surface->pixels, surface->pitch, nullptr)) return true;
    error = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return false;
}
}  // namespace

bool SaveScreenshot(Engine& engine, const RenderHooks& hooks, const std::string& path, std::string& error) {
    Vec2 size = engine.screenSize();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(size.x), static_cast<int>(size.y), 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    bool ok = false;
    if (SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface)) {
        {
            UiRenderer ui(r, hooks);
            ui.Draw(engine, true);
        }
        SDL_RenderPresent(r);
        SDL_DestroyRenderer(r);
        ok = SavePng(surface, path, error);
    } else {
        error = SDL_GetError();
    }
    SDL_FreeSurface(surface);
    return ok;
}
