#pragma once
#include <chrono>
#include <memory>

#include "app/options.hpp"
#include "platform/sdl/ui_renderer.hpp"
#include "platform/sdl/sdl_url_opener.hpp"

class AudioBackend;
class Engine;
class HeadlessBackend;
class PlatformBackend;
class PreferenceStore;
class SdlAudio;
class SdlWindow;

namespace App {
/// The exit status of an autoplay run that gave up for want of progress.
inline constexpr int kAutoplayGaveUp = 4;
/// Called first thing in main(): the moment the process started, for the start-up figure.
void MarkProcessStart();

class AutoPlayer;
class FrameLoop;
class Runtime;
class ScratchDataDir;
class ScriptPlayer;

/// One run of the game as the options say (window or headless): Open builds it, Step runs a
/// frame, Finish ends it in order. The desktop loops over Step; the browser calls it from its
/// animation frames. Main thread only.
class GameSession {
public:
    explicit GameSession(Options options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// Reads the settings and the script, opens the backend and loads the first scene. -1 when
    /// the frames may run; otherwise the exit status (the reason is printed).
    int Open();
    /// One frame (after a successful Open). False once the run is over: then call Finish.
    bool Step();
    /// Saves the preferences, writes the screenshot and the dump. Returns the exit status.
    int Finish();
    /// Saves the preferences now (the page is going away). False when they could not be written.
    bool SavePreferences();
    /// The running engine (after a successful Open).
    Engine& engine();

private:
    static std::unique_ptr<SdlWindow> MakeWindow();

    // In the order of their making: what is made later goes first.
    Options options_;
    std::unique_ptr<ScriptPlayer> script_;
    RenderHooks hooks_;
    std::unique_ptr<AudioBackend> audio_;
    SdlAudio* mixer_ = nullptr;
    std::unique_ptr<ScratchDataDir> scratch_;
    std::unique_ptr<PreferenceStore> prefs_;
    SdlUrlOpener desktopUrls_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<HeadlessBackend> headless_;
    PlatformBackend* backend_ = nullptr;
    AutoPlayer* bot_ = nullptr;
    std::chrono::steady_clock::time_point started_;
    std::unique_ptr<FrameLoop> loop_;
};

/// Plays the game as the options say (window or headless) until an orderly exit; saves the
/// preferences and writes the dump. Returns the exit status.
int RunGame(const Options& options);
}  // namespace App
