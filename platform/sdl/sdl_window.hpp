#pragma once
// The desktop backend: a window with the portrait canvas scaled to fit (keeping its aspect), mouse,
// touch and keyboard text mapped to the engine's input model (bottom-left origin), frames paced
// to 60 a second (10 while idle), and drawing only when the picture changed. Main thread only.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/platform_backend.hpp"
#include "platform/engine/vec2.hpp"
#include "platform/sdl/ui_renderer.hpp"

class Engine;

class SdlWindow : public PlatformBackend {
public:
    /// `highDensity`: draw at the screen's own pixels where they are smaller than the window's
    /// points (a Retina display). The browser's canvas takes the picture at its points instead.
    explicit SdlWindow(bool highDensity = true) : highDensity_(highDensity) {}
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Opens the window (the software renderer unless MATCH3_RENDERER names another). False with
    /// `error` set when there is no display.
    bool Open(const std::string& title, Engine& engine, RenderHooks hooks, std::string& error);
    bool PumpEvents(Engine& engine) override;
    /// The real time since the last frame (1/60 s for the first), at most 0.1 s.
    double FrameDelta() override;
    bool Present(Engine& engine) override;
    bool WantsIdle() const override { return true; }
    void SetTextInput(bool on) override;
    void WaitForNextFrame(bool idle) override;
    /// The size of the window in its own coordinates (those of its mouse events).
    SDL_Point WindowSize() const;
    /// When the first frame was shown (the epoch if none was).
    std::chrono::steady_clock::time_point firstFrameTime() const { return firstFrameTime_; }

private:
    Vec2 ToScreen(Engine& engine, int x, int y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<UiRenderer> ui_;
    std::chrono::steady_clock::time_point firstFrameTime_{};
    bool highDensity_ = true;
    bool textInput_ = false;
    bool presented_ = false;
    std::uint64_t last_ = 0, next_ = 0;
};
