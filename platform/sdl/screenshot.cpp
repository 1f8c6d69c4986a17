#include "platform/sdl/screenshot.hpp"

#include <SDL_image.h>

#include "platform/engine/engine.hpp"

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
        ok = IMG_SavePNG(surface, path.c_str()) == 0;
        if (!ok) error = IMG_GetError();
    } else {
        error = SDL_GetError();
    }
    SDL_FreeSurface(surface);
    return ok;
}
