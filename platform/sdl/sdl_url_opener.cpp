#include "platform/sdl/sdl_url_opener.hpp"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/engine/log.hpp"

namespace {

// SDL opens URLs on Linux through xdg-open in a child process and reports success even when
// that program is missing, so the link would fail without a word.
bool HasXdgOpen() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        auto colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        std::error_code ec;
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / "xdg-open", ec)) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
#else
    return true;
#endif
}

}  // namespace

bool SdlUrlOpener::Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Log::Warning("open URL refused (only http, https and mailto addresses): " + url);
        return false;
    }
    Log::Info("open URL: " + url);
    if (!HasXdgOpen()) {
        Log::Warning("the system could not open " + url + ": no xdg-open on the PATH (no browser or mail program set up)");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning(std::string("the system could not open ") + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}
