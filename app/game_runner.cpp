/*
 * Carries one run of the game from its options to an exit status. Open checks the settings, scene
 * name and script first, then builds the platform, the data folder, the preferences and the
 * runtime, each relying on those made before it. Step hands over to the frame loop until that
 * answers false, and Finish takes the loop down, saves, writes the requested files and settles the
 * status. A signal only sets a flag, which the loop reads between frames, so an interrupted run
 * goes through Finish too.
 */
#include "app/game_runner.hpp"

#include <atomic>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <random>

#include "app/auto_player.hpp"
#include "app/data_dir.hpp"
#include "app/desktop_platform.hpp"
#include "app/frame_loop.hpp"
#include "app/game_state_fields.hpp"
#include "app/headless_platform.hpp"
#include "app/runtime.hpp"
#include "app/script_player.hpp"
#include "app/settings.hpp"
#include "app/state_dump.hpp"
#include "assets/sprites.hpp"
#include "platform/ads/desktop_ads.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/sdl/screenshot.hpp"
#include "scenes/scene_catalog.hpp"
#include "texts/bijoy.hpp"

namespace App {

namespace {
std::atomic<bool> g_stopSignal{false};
// A signal handler may do very little safely, so it just stores the flag; the `stop` function
// given to the loop in Open reads it.
extern "C" void OnStopSignal(int) { g_stopSignal = true; }

void InstallStopSignals() {
    // The empty braces zero the flags as well, so SA_RESTART is not set and a blocking system call
    // can return early when a signal comes.
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// The exit status of a start that cannot go on (the reason is printed); kRunning: it can.
constexpr int kRunning = -1;
}  // namespace

GameSession::GameSession(Options options) : options_(std::move(options)) {}

// Defined here, where the members' types are complete: the header only declares them, and
// unique_ptr cannot delete an incomplete type.
GameSession::~GameSession() = default;

bool GameSession::Step() { return loop_->Step(); }

int GameSession::Open() {
    // Debug lines go to the log file when one is given; the console shows warnings and errors.
    Log::SetPrintLevel(LogLevel::Warning);
    if (!options_.logFile.empty() && !Log::SetFile(options_.logFile)) {
        std::cerr << "match3: cannot open the log file " << options_.logFile << "\n";
        return 2;
    }
    Scenes::GameSettings gameSettings;
    std::string scene;
    // Every step uses the same convention: kRunning (-1) goes on, and 0 or more ends the start
    // with that exit status.
    if (int status = ReadSettings(gameSettings, scene); status != kRunning) return status;
    if (int status = ReadScript(); status != kRunning) return status;

    // From here on Ctrl+C and SIGTERM end the run in order (the preferences are saved).
    InstallStopSignals();
    hooks_.sprite = Assets::DrawSprite;
    hooks_.rowsOfOneColour = Assets::RowsOfOneColour;
    hooks_.legacyText = Texts::BijoyToUnicode;
    if (options_.headless) {
        // The platform keeps the bare script pointer, so ReadScript must have run before this, and
        // script_ must outlive platform_, as the member order ensures.
        platform_ = std::make_unique<HeadlessPlatform>(
            HeadlessPlatform::Drive{script_.get(), options_.autoplay, options_.frames});
    } else {
        platform_ = std::make_unique<DesktopPlatform>();
    }

    std::filesystem::path dataDir;
    if (int status = OpenDataDir(dataDir); status != kRunning) return status;
    // Needs both platform_ and prefs_, because the runtime's configuration points into them.
    MakeRuntime(gameSettings, dataDir);

    std::string error;
    if (!platform_->Open(*runtime_, hooks_, error)) {
        std::cerr << "match3: " << error << "\n";
        return 1;
    }
    Engine& engine = runtime_->engine();
    engine.LoadScene(scene);
    bot_ = options_.autoplay ? &AddAutoPlayer(engine, options_.games) : nullptr;
    if (bot_) bot_->videos = &runtime_->ads().overlay();

    // The clock starts after loading, so the frame rate printed by Finish leaves out the start-up
    // time.
    started_ = std::chrono::steady_clock::now();
    LoopLimits limits;
    limits.frames = options_.frames;
    // FrameLoop asks this before each frame, so a frame already under way is completed first.
    limits.stop = [] { return g_stopSignal.load(); };
    loop_ = std::make_unique<FrameLoop>(*runtime_, platform_->backend(), limits);
    return kRunning;
}

int GameSession::ReadSettings(Scenes::GameSettings& gameSettings, std::string& scene) {
    std::string error;
    std::string settingsPath = SettingsPath(options_.configFile);
    auto settings = LoadSettings(settingsPath, error);
    if (!settings) {
        std::cerr << "match3: " << error << "\n";
        return 2;
    }
    try {
        gameSettings = Scenes::GameSettings::FromJson(*settings);
    } catch (const std::exception& e) {
        std::cerr << "match3: " << settingsPath << ": " << e.what() << "\n";
        return 2;
    }
    scene = options_.scene.empty() ? "Home" : options_.scene;
    // This engine exists just to look the name up among the registered scenes, so an unknown scene
    // ends the run before a window, data folder or runtime is made.
    Engine probe;
    Scenes::RegisterAll(probe);
    if (!probe.HasScene(scene)) {
        std::cerr << "match3: unknown scene '" << scene
                  << "'; the scenes are Home, Match3, BlockPuzzle, BubbleShooter, FlappyBirdPink\n";
        return 2;
    }
    return kRunning;
}

int GameSession::ReadScript() {
    // A script is read whole before anything runs, so that a bad line changes nothing.
    if (options_.script.empty()) return kRunning;
    std::ifstream in(options_.script, std::ios::binary);
    if (!in) {
        std::cerr << "match3: cannot open the script " << options_.script << "\n";
        return 2;
    }
    std::stringstream text;
    // An empty script file sets the stream's fail state here but leaves its text empty, so the
    // parser still gets to judge it.
    text << in.rdbuf();
    std::string error;
    auto commands = ParseScript(text.str(), error);
    if (!commands) {
        std::cerr << "match3: " << options_.script << ": " << error << "\n";
        return 2;
    }
    // The values are matched by position, so they must follow the order of the fields in
    // RenderHooks. The script gets its own set because Open fills hooks_ only after this step.
    RenderHooks scriptHooks{Assets::DrawSprite, Texts::BijoyToUnicode, Assets::RowsOfOneColour};
    script_ = std::make_unique<ScriptPlayer>(std::move(*commands), scriptHooks, Match3StateFields);
    return kRunning;
}

int GameSession::OpenDataDir(std::filesystem::path& dataDir) {
    // A bot given no data folder plays in a throw-away one: the player's best score, account and
    // settings stay as they are.
    std::string requested = options_.dataDir;
    if (options_.autoplay && requested.empty()) {
        try {
            scratch_ = std::make_unique<ScratchDataDir>();
        } catch (const std::exception& e) {
            std::cerr << "match3: " << e.what() << "\n";
            return 1;
        }
        // The scratch path now counts as the requested folder, so DataDir returns it unchanged and
        // the environment variables are not consulted.
        requested = scratch_->path().string();
        std::printf("autoplay: playing in the throw-away data folder %s (give --data-dir DIR to keep it)\n",
                    requested.c_str());
    }
    dataDir = DataDir(requested);
    prefs_ = std::make_unique<PreferenceStore>(PrefsFile(dataDir));
    return kRunning;
}

void GameSession::MakeRuntime(const Scenes::GameSettings& gameSettings, const std::filesystem::path& dataDir) {
    RuntimeConfig config;
    // The seed is optional rather than zero by default, so an explicit --seed 0 is honoured;
    // without one, the system supplies a random value.
    config.seed = options_.seed ? *options_.seed : std::random_device{}();
    // The preferences, audio and links are passed as plain pointers. Their owners are declared
    // before runtime_ in the class, so they are destroyed after it.
    config.prefs = prefs_.get();
    config.audio = &platform_->audio();
    config.urls = platform_->urls();
    config.ads = gameSettings.adBackend;
    config.adConsentFile = dataDir / "ad_mediation.json";
    config.adViewer = platform_->adViewer();
    runtime_ = std::make_unique<Runtime>(config);
    Scenes::RegisterAll(runtime_->engine(), gameSettings);
}

// Call it once, after a successful Open. The frame count is read before the loop is destroyed, and
// destroying the loop takes back the presenter, which refers to that loop. Step must not be called
// afterwards, since loop_ is then null.
int GameSession::Finish() {
    const Options& options = options_;
    std::string error;
    long long frame = loop_->frames();
    loop_.reset();
    Engine& engine = runtime_->engine();
    platform_->Finished();
    if (options.autoplay) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        // For example, 600 frames in 2 seconds print as 300 frames/s; a measured time of zero
        // prints 0 instead of dividing by it.
        std::printf("autoplay: %lld frames in %.3f s, %.0f frames/s\n", frame, seconds,
                    seconds > 0 ? static_cast<double>(frame) / seconds : 0.0);
    }

    // Later results can replace earlier ones: the script's status comes first, and a bot that gave
    // up changes it to 4. A failed save turns only a 0 into 1, so that 4 survives it, but a failed
    // screenshot or dump sets 1 whatever came before.
    int status = script_ ? script_->exitStatus() : 0;
    if (bot_ && !bot_->failure().empty()) {
        // The log said why; on the console too when the log goes to a file.
        if (!options.logFile.empty()) std::fprintf(stderr, "%s\n", bot_->failure().c_str());
        status = kAutoplayGaveUp;
    }
    // Save stands first in the condition so that it runs even when the status is already non-zero.
    if (!prefs_->Save() && status == 0) status = 1;
    if (!options.screenshot.empty() && !SaveScreenshot(engine, hooks_, options.screenshot, error)) {
        std::cerr << "match3: cannot write the screenshot " << options.screenshot << ": " << error << "\n";
        status = 1;
    }
    if (!options.dumpState.empty() && !WriteStateDump(engine, Match3StateFields, options.dumpState, error)) {
        std::cerr << "match3: " << error << "\n";
        status = 1;
    }
    return status;
}

bool GameSession::SavePreferences() { return prefs_->Save(); }

Engine& GameSession::engine() { return runtime_->engine(); }

int RunGame(const Options& options) {
    GameSession session(options);
    int status = session.Open();
    // After a failed Open the loop was never made, so neither Step nor Finish may be called; the
    // destructor clears up what was built.
    if (status >= 0) return status;
    while (session.Step()) {
    }
    return session.Finish();
}

}  // namespace App
