#include "app/game_runner.hpp"

#include <atomic>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <iostream>
#include <random>

#include "app/auto_player.hpp"
#include "app/data_dir.hpp"
#include "app/frame_loop.hpp"
#include "app/game_state_fields.hpp"
#include "app/runtime.hpp"
#include "app/script_player.hpp"
#include "app/settings.hpp"
#include "app/state_dump.hpp"
#include "platform/ads/desktop_ads.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "assets/sprites.hpp"
#include "platform/headless/headless_audio.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/http/http_client.hpp"
#include "platform/sdl/screenshot.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_url_opener.hpp"
#include "platform/sdl/sdl_window.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_window.hpp"
#endif
#include "scenes/scene_catalog.hpp"
#include "texts/bijoy.hpp"

namespace App {

namespace {
std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();
std::atomic<bool> g_stopSignal{false};
extern "C" void OnStopSignal(int) { g_stopSignal = true; }

void InstallStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}
}  // namespace

void MarkProcessStart() { g_processStart = std::chrono::steady_clock::now(); }

GameSession::GameSession(Options options) : options_(std::move(options)) {}

GameSession::~GameSession() = default;

bool GameSession::Step() { return loop_->Step(); }

std::unique_ptr<SdlWindow> GameSession::MakeWindow() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<WebWindow>();
#else
    return std::make_unique<SdlWindow>();
#endif
}

int GameSession::Open() {
    const Options& options = options_;
    // Debug lines go to the log file when one is given; the console shows warnings and errors.
    Log::SetPrintLevel(LogLevel::Warning);
    if (!options.logFile.empty() && !Log::SetFile(options.logFile)) {
        std::cerr << "match3: cannot open the log file " << options.logFile << "\n";
        return 2;
    }
    std::string error;
    std::string settingsPath = SettingsPath(options.configFile);
    auto settings = LoadSettings(settingsPath, error);
    if (!settings) {
        std::cerr << "match3: " << error << "\n";
        return 2;
    }
    Scenes::GameSettings gameSettings;
    try {
        gameSettings = Scenes::GameSettings::FromJson(*settings);
    } catch (const std::exception& e) {
        std::cerr << "match3: " << settingsPath << ": " << e.what() << "\n";
        return 2;
    }
    std::string scene = options.scene.empty() ? "Home" : options.scene;
    {
        Engine probe;
        Scenes::RegisterAll(probe);
        if (!probe.HasScene(scene)) {
            std::cerr << "match3: unknown scene '" << scene
                      << "'; the scenes are Home, Match3, BlockPuzzle, BubbleShooter, FlappyBirdPink\n";
            return 2;
        }
    }

    // A script is read whole before anything runs, so that a bad line changes nothing.
        if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            std::cerr << "match3: cannot open the script " << options.script << "\n";
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        auto commands = ParseScript(text.str(), error);
        if (!commands) {
            std::cerr << "match3: " << options.script << ": " << error << "\n";
            return 2;
        }
        RenderHooks scriptHooks{Assets::DrawSprite, Texts::BijoyToUnicode};
        script_ = std::make_unique<ScriptPlayer>(std::move(*commands), scriptHooks, Match3StateFields);
    }

    // From here on Ctrl+C and SIGTERM end the run in order (the preferences are saved).
    InstallStopSignals();
    hooks_.sprite = Assets::DrawSprite;
    hooks_.legacyText = Texts::BijoyToUnicode;

    // Sound: the mixer in a window, nothing headless (and nothing where no device opens).
    // The mixer is opened once the window stands; until then (or without a device) it is silent.
    if (!options.headless) {
        auto sdl = std::make_unique<SdlAudio>();
        mixer_ = sdl.get();
        audio_ = std::move(sdl);
    } else {
        audio_ = std::make_unique<HeadlessAudio>();
    }

    // A bot given no data folder plays in a throw-away one: the player's best score, account and
    // settings stay as they are.
    std::string requestedDataDir = options.dataDir;
    if (options.autoplay && requestedDataDir.empty()) {
        try {
            scratch_ = std::make_unique<ScratchDataDir>();
        } catch (const std::exception& e) {
            std::cerr << "match3: " << e.what() << "\n";
            return 1;
        }
        requestedDataDir = scratch_->path().string();
        std::printf("autoplay: playing in the throw-away data folder %s (give --data-dir DIR to keep it)\n",
                    requestedDataDir.c_str());
    }
    std::filesystem::path dataDir = DataDir(requestedDataDir);
    prefs_ = std::make_unique<PreferenceStore>(PrefsFile(dataDir));
    RuntimeConfig config;
    config.seed = options.seed ? *options.seed : std::random_device{}();
    config.prefs = prefs_.get();
    config.audio = audio_.get();
    if (!options.headless) config.urls = &desktopUrls_;
    config.ads = gameSettings.adBackend;
    config.adConsentFile = dataDir / "ad_mediation.json";
    // Headless nobody sits at the screen: a simulated viewer closes each video as its outcome
    // says, unless the autoplay bot watches it and presses the close control itself.
    config.adViewer = options.headless && !options.autoplay ? VideoOverlay::Viewer::Simulated
                                                            : VideoOverlay::Viewer::Player;
    runtime_ = std::make_unique<Runtime>(config);
    Engine& engine = runtime_->engine();
    Scenes::RegisterAll(engine, gameSettings);

    if (!options.headless) {
        window_ = MakeWindow();
        if (!window_->Open("Jewel Match", engine, hooks_, error)) {
            std::cerr << "match3: no window can be opened here (" << error
                      << ").\nOn a machine without a display, run the game headless: match3 --headless "
                         "[--autoplay] (see match3 --help)\n";
            return 1;
        }
        mixer_->Open();
        Log::Info("window and sound ready " +
                  std::to_string(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                           g_processStart).count()) +
                  " ms after the start");
        backend_ = window_.get();
    } else {
        // A run without a frame limit, a bot or a script has nobody to go faster for: real time.
        bool realTime = options.frames < 0 && !options.autoplay && !script_;
        headless_ = std::make_unique<HeadlessBackend>(realTime);
        // A bot or a script waiting for the service lets the network catch up instead of racing
        // through game time (and a core) until the answer comes.
        HttpClient* http = &runtime_->http();
        if (script_) {
            ScriptPlayer* player = script_.get();
            // After the last line the run ends, unless a frame limit says how long it lasts.
            bool untilFrames = options.frames >= 0;
            headless_->beforeFrame = [player, untilFrames, http](Engine& e) {
                if (http->running() > 0) http->WaitForActivity(5);
                return player->BeforeFrame(e) || (untilFrames && player->finished() && player->exitStatus() == 0);
            };
        } else if (options.autoplay) {
            headless_->beforeFrame = [http](Engine&) {
                if (http->running() > 0) http->WaitForActivity(5);
                return true;
            };
        }
        backend_ = headless_.get();
    }
    engine.LoadScene(scene);
    bot_ = options.autoplay ? &AddAutoPlayer(engine, options.games) : nullptr;
    if (bot_) bot_->videos = &runtime_->ads().overlay();

    started_ = std::chrono::steady_clock::now();
    LoopLimits limits;
    limits.frames = options.frames;
    limits.stop = [] { return g_stopSignal.load(); };
    loop_ = std::make_unique<FrameLoop>(*runtime_, *backend_, limits);
    return -1;
}

int GameSession::Finish() {
    const Options& options = options_;
    std::string error;
    long long frame = loop_->frames();
    loop_.reset();
    Engine& engine = runtime_->engine();
    if (window_) {
        double ms = std::chrono::duration<double, std::milli>(window_->firstFrameTime() - g_processStart).count();
        Log::Info("first frame shown " + std::to_string(ms) + " ms after the start");
    }
    if (options.autoplay) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        std::printf("autoplay: %lld frames in %.3f s, %.0f frames/s\n", frame, seconds,
                    seconds > 0 ? static_cast<double>(frame) / seconds : 0.0);
    }

    int status = script_ ? script_->exitStatus() : 0;
    if (bot_ && !bot_->failure().empty()) {
        // The log said why; on the console too when the log goes to a file.
        if (!options.logFile.empty()) std::fprintf(stderr, "%s\n", bot_->failure().c_str());
        status = kAutoplayGaveUp;
    }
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
    if (status >= 0) return status;
    while (session.Step()) {
    }
    return session.Finish();
}

}  // namespace App
