#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/options.hpp"
#include "app/start_clock.hpp"
#include "platform/sdl/ui_renderer.hpp"

class Engine;
class PreferenceStore;

namespace Scenes {
struct GameSettings;
}

namespace App {
/// The exit status of an autoplay run that gave up for want of progress.
inline constexpr int kAutoplayGaveUp = 4;

class AutoPlayer;
class FrameLoop;
class PlatformBundle;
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
    // The steps of Open; each returns -1 to go on, or the exit status (the reason printed).
    int ReadSettings(Scenes::GameSettings& gameSettings, std::string& scene);
    int ReadScript();
    int OpenDataDir(std::filesystem::path& dataDir);
    void MakeRuntime(const Scenes::GameSettings& gameSettings, const std::filesystem::path& dataDir);

    // In the order of their making: what is made later goes first.
    Options options_;
    std::unique_ptr<ScriptPlayer> script_;
    RenderHooks hooks_;
    std::unique_ptr<PlatformBundle> platform_;  // chosen once: a window with sound, or headless
    std::unique_ptr<ScratchDataDir> scratch_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<Runtime> runtime_;
    AutoPlayer* bot_ = nullptr;
    std::chrono::steady_clock::time_point started_;
    std::unique_ptr<FrameLoop> loop_;
};

/// Plays the game as the options say (window or headless) until an orderly exit; saves the
/// preferences and writes the dump. Returns the exit status.
int RunGame(const Options& options);
}  // namespace App
