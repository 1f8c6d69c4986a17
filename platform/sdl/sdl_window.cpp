#include "platform/sdl/sdl_window.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/input.hpp"

SdlWindow::~SdlWindow() {
    ui_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Open(const std::string& title, Engine& engine, RenderHooks hooks, std::string& error) {
    // The software renderer scales a large sprite through temporary pictures of a few MB, every
    // frame. With a fixed threshold they always come from mmap and go back when freed; glibc's
    // moving threshold would rise past them after the first free and keep them in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // A new screen is made by three threads at once (UiRenderer::PrepareNew); with an arena each,
    // what the workers allocate stays in arenas of their own, some 0.4 MB more at the peak.
    mallopt(M_ARENA_MAX, 2);
    // SDL reaches the input method (IBus) over the D-Bus session bus. Where there is none, libdbus
    // would start one through dbus-launch (a fork and exec on every start, some 10 ms) on which no
    // input method runs: say there is no bus instead.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    if (!(bus && *bus) && !(runtime && *runtime && std::filesystem::exists(std::string(runtime) + "/bus", ignored)))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The window surface of the software renderer is plain memory unless asked otherwise; an
    // accelerated one would load the GL driver (about 100 MB) for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Without a display SDL may fall back to a driver that shows nothing; only take one of those
    // when it was asked for (tests do).
    std::string videoDriver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if ((videoDriver == "offscreen" || videoDriver == "dummy") && !(requested && *requested)) {
        error = "no display found";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // A portrait window that fits the screen.
    Vec2 canvas = engine.canvasSize();
    int h = static_cast<int>(canvas.y), w = static_cast<int>(canvas.x);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 100 && usable.h < h + 40) {
        h = usable.h - 40;
        w = static_cast<int>(h * canvas.x / canvas.y);
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | (highDensity_ ? SDL_WINDOW_ALLOW_HIGHDPI : 0));
    if (!window_) {
        error = SDL_GetError();
        return false;
    }
    const char* driver = std::getenv("MATCH3_RENDERER");
    // The software renderer is small and needs no GPU driver; the UI is simple enough for it.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver && *driver ? driver : "software");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    engine.SetScreenSize({static_cast<float>(ow), static_cast<float>(oh)});
    ui_ = std::make_unique<UiRenderer>(renderer_, std::move(hooks));
    return true;
}

SDL_Point SdlWindow::WindowSize() const {
    SDL_Point p{0, 0};
    if (window_) SDL_GetWindowSize(window_, &p.x, &p.y);
    return p;
}

Vec2 SdlWindow::ToScreen(Engine& engine, int x, int y) const {
    // Window points to renderer pixels (they differ on high-density screens), y flipped.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Vec2 px = engine.screenSize();
    float sx = px.x / static_cast<float>(ww), sy = px.y / static_cast<float>(wh);
    return {static_cast<float>(x) * sx, px.y - static_cast<float>(y) * sy};
}

bool SdlWindow::PumpEvents(Engine& engine) {
    bool quit = false;
    Input& in = engine.input();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: quit = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int ow = 0, oh = 0;
                    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
                    engine.SetScreenSize({static_cast<float>(ow), static_cast<float>(oh)});
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // already seen as a touch
                in.QueueMouseButton(e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2,
                                    e.type == SDL_MOUSEBUTTONDOWN, ToScreen(engine, e.button.x, e.button.y));
                break;
            case SDL_MOUSEWHEEL:
                // SDL's y is positive away from the player; that scrolls back towards the top.
                in.QueueScroll(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                in.QueueMouseMove(ToScreen(engine, e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Vec2 size = engine.screenSize();
                Vec2 p{e.tfinger.x * size.x, size.y - e.tfinger.y * size.y};
                TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                   : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
                in.QueueTouch(static_cast<int>(e.tfinger.fingerId), phase, p);
                break;
            }
            case SDL_TEXTINPUT: in.QueueText(e.text.text); break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_BACKSPACE) in.QueueKey(EditKey::Backspace);
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) in.QueueKey(EditKey::Return);
                if (e.key.keysym.sym == SDLK_TAB) in.QueueKey(EditKey::Tab);
                // Escape and the phone's back key: the game decides (close a panel, go back, quit).
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) in.QueueKey(EditKey::Back);
                break;
            default: break;
        }
    }
    return !quit;
}

namespace {
constexpr double kStep = 1.0 / 60.0;
constexpr double kIdleStep = 0.1;
}  // namespace

double SdlWindow::FrameDelta() {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 now = SDL_GetPerformanceCounter();
    bool first = last_ == 0;
    double dt = first ? kStep : std::min(kIdleStep, static_cast<double>(now - last_) / static_cast<double>(freq));
    last_ = now;
    if (first) next_ = now;
    return dt;
}

bool SdlWindow::Present(Engine& engine) {
    bool drew = ui_->Draw(engine);
    if (drew) SDL_RenderPresent(renderer_);
    if (!presented_) {
        presented_ = true;
        firstFrameTime_ = std::chrono::steady_clock::now();
    }
    return drew;
}

void SdlWindow::SetTextInput(bool on) {
    if (on == textInput_) return;
    textInput_ = on;
    on ? SDL_StartTextInput() : SDL_StopTextInput();
}

void SdlWindow::WaitForNextFrame(bool idle) {
    // Idle frames come ten times a second instead of sixty; input still wakes the wait at once,
    // and game time stays true because every frame steps by the time that really passed.
    const Uint64 freq = SDL_GetPerformanceFrequency();
    next_ += static_cast<Uint64>((idle ? kIdleStep : kStep) * static_cast<double>(freq));
    Uint64 after = SDL_GetPerformanceCounter();
    if (next_ > after) {
        int ms = static_cast<int>((next_ - after) * 1000 / freq);
        if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
    } else {
        next_ = after;  // fell behind: do not try to catch up
    }
}
