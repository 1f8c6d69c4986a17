#include "platform/sdl/sdl_url_opener.hpp"

#include <SDL.h>

#include "platform/engine/log.hpp"

bool SdlUrlOpener::Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Log::Warning("open URL refused (only http, https and mailto addresses): " + url);
        return false;
    }
    Log::Info("open URL: " + url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning(std::string("the system could not open ") + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}
