#pragma once
// The desktop window: a portrait canvas scaled to fit the window (keeping its aspect), mouse,
// touch and keyboard text mapped to the engine's input model (bottom-left origin), frames paced
// to 60 a second (10 while nothing moves), and drawing only when the picture changed. Main thread
// only.
#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/vec2.hpp"
#include "platform/sdl/ui_renderer.hpp"

class Engine;

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Opens the window (the software renderer unless MATCH3_RENDERER names another). False with
    /// `error` set when there is no display.
    bool Open(const std::string& title, Engine& engine, RenderHooks hooks, std::string& error);
    /// Runs frames until the window is closed, the engine asks to quit, `stop` answers true, or
    /// `frames` frames have run (-1: no limit). Returns the frames run.
    long long Run(Engine& engine, long long frames, const std::function<bool()>& stop);
    /// The size of the window in its own coordinates (those of its mouse events).
    SDL_Point WindowSize() const;
    /// When the first frame was shown (the epoch if none was).
    std::chrono::steady_clock::time_point firstFrameTime() const { return firstFrameTime_; }

private:
    void Pump(Engine& engine, bool& quit);
    Vec2 ToScreen(Engine& engine, int x, int y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<UiRenderer> ui_;
    std::chrono::steady_clock::time_point firstFrameTime_{};
    bool textInput_ = false;
};
