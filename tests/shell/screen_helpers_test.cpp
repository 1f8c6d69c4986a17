/*
 * Tests the small components around the games: the launcher that opens a scene by button name, the
 * way to the board and back, the loading spinner and the toggler that shows a panel and pauses the
 * music. Each test builds its own Runtime, and the launcher tests go through real taps, so the
 * event system takes part too. The spinner and toggler tests add a single component to a bare
 * scene and read its effect from the rotation or from the headless audio's request counts.
 */
#include <gtest/gtest.h>
#include "app/runtime.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/headless/headless_audio.hpp"
#include "tests/support/input_steps.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/scene_catalog.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/audio_manager.hpp"
#include "shell/controller.hpp"
#include "shell/loading.hpp"
#include "shell/pref_keys.hpp"
#include "shell/ui_toggler.hpp"
#include "platform/ui/event_system.hpp"

namespace {

// The match is case-sensitive: "match3" and "BLOCKPUZZLE" load nothing. "Home" is refused as well,
// although the next test loads a scene of that name.
TEST(Launcher, OpensTheSceneNamedExactlyLikeThePressedButton) {
    struct Case {
        const char* button;
        const char* scene;  // nullptr: nothing loads
    } cases[] = {{"Match3", "Match3"},           {"BlockPuzzle", "BlockPuzzle"}, {"BubbleShooter", "BubbleShooter"},
                 {"FlappyBirdPink", "FlappyBirdPink"}, {"Home", nullptr},       {"match3", nullptr},
                 {"BLOCKPUZZLE", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        App::Runtime runtime;
        Engine& engine = runtime.engine();
        Scenes::RegisterAll(engine);
        engine.RegisterScene("Launcher", [&c](Engine& e) {
            GameObject& canvas = Scenes::MakeCanvas(e, "Canvas");
            auto& launcher = canvas.AddComponent<MultiApps::Controller>();
            Button& b = Scenes::MakeButton(canvas, c.button, c.button, {}, {200, 80});
            // The listener holds the controller by reference; both the controller and the button
            // belong to this canvas, so they share its life.
            b.AddListener([&launcher] { launcher.LoadScene(); });
        });
        engine.LoadScene("Launcher");
        // Created after the load, so only lines logged from the tap onwards can satisfy the "NONE"
        // check.
        LogCapture log;
        Headless::Tap(engine, Headless::ScreenCentre(*engine.Find(c.button)));
        EXPECT_EQ(engine.sceneName(), c.scene ? c.scene : "Launcher");
        EXPECT_EQ(log.Contains("NONE", LogLevel::Info), c.scene == nullptr);
    }
}

TEST(Launcher, TheHomeSceneOpensTheBoardAndItsHomeButtonReturns) {
    PreferenceStore prefs;
    // With this flag set a Manager leaves its login panel hidden.
    prefs.SetInt(Match3::PrefKeys::kLoggedIn, 1);
    App::RuntimeConfig config;
    config.prefs = &prefs;
    App::Runtime runtime(config);
    Engine& engine = runtime.engine();
    Scenes::RegisterAll(engine);
    engine.LoadScene("Home");
    engine.Step(1.0 / 60);
    EXPECT_EQ(engine.Find("VersionText")->GetComponent<Text>()->text, "v1.0.0");
    Headless::Tap(engine, Headless::ScreenCentre(*engine.Find("Match3")));
    engine.Step(1.0 / 60);
    ASSERT_EQ(engine.sceneName(), "Match3");
    EXPECT_NE(engine.Find("Board"), nullptr);
    // Found anew in each scene, because the button belongs to the scene that is currently loaded.
    Headless::Tap(engine, Headless::ScreenCentre(*engine.Find("HomeButton")));
    EXPECT_EQ(engine.sceneName(), "Home");
    for (const char* scene : {"BlockPuzzle", "BubbleShooter", "FlappyBirdPink"}) {
        engine.LoadScene(scene);
        ASSERT_NE(engine.Find("HomeButton"), nullptr) << scene;
        Headless::Tap(engine, Headless::ScreenCentre(*engine.Find("HomeButton")));
        EXPECT_EQ(engine.sceneName(), "Home") << scene;
    }
}

TEST(Spinner, TurnsTwoHundredDegreesASecondClockwiseAtAnyFrameRate) {
    // Two rates tell a speed per second from a fixed step per frame: one frame must turn -3.33
    // degrees at 60 fps and -6.67 at 30.
    for (double fps : {60.0, 30.0}) {
        SCOPED_TRACE(fps);
        App::Runtime runtime;
        Engine& engine = runtime.engine();
        GameObject& o = engine.CreateObject("Spinner");
        o.AddComponent<Match3::Loading>();
        // A first frame runs before the angle is read, so the measurement starts with the
        // component already running.
        engine.Step(1.0 / fps);
        float before = o.rect.rotation;
        engine.Step(1.0 / fps);
        EXPECT_NEAR(o.rect.rotation - before, -200.0 / fps, 1e-3) << "degrees in one frame";
        engine.StepSeconds(1.0, 1.0 / fps);
        // Covers the single frame above plus one second: -203.33 degrees at 60 fps and -206.67 at
        // 30. The tolerance of 0.5 is smaller than one frame's turn, so a lost or extra frame
        // fails.
        EXPECT_NEAR(o.rect.rotation - before, -200.0 * (1.0 + 1.0 / fps), 0.5);
        o.SetActive(false);
        float hidden = o.rect.rotation;
        engine.StepFrames(10, 1.0 / fps);
        EXPECT_EQ(o.rect.rotation, hidden) << "it turns only while shown";
    }
}

// With the music flag on, show always pauses, but hide resumes only if turnOnMusic is set; with
// the flag off, neither sends a request.
TEST(Toggler, ShowPausesAndHidePlaysTheMusicAsConfigured) {
    struct Case {
        int music;
        bool turnOnMusic;
        int pauses, plays;  // bg_music requests after show and hide
    } cases[] = {{1, true, 1, 1}, {1, false, 1, 0}, {0, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.music) + (c.turnOnMusic ? " turnOnMusic" : " not turnOnMusic"));
        HeadlessAudio audio;
        PreferenceStore prefs;
        prefs.SetInt(Match3::PrefKeys::kMusic, c.music);
        App::RuntimeConfig config;
        config.audio = &audio;
        config.prefs = &prefs;
        App::Runtime runtime(config);
        Engine& engine = runtime.engine();
        Scenes::AddAudioManager(engine);
        // The music has to be sounding before show, so that there is something to pause.
        Match3::AudioManager::instance->Play("bg_music");
        GameObject& panel = engine.CreateObject("Panel");
        panel.SetActive(false);
        auto& toggler = engine.CreateObject("Toggler").AddComponent<Match3::UIToggler>();
        toggler.theUI = panel.ref();
        toggler.turnOnMusic = c.turnOnMusic;
        toggler.show();
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_EQ(audio.Count("bg_music", "pause"), c.pauses);
        toggler.hide();
        EXPECT_FALSE(panel.activeSelf());
        EXPECT_EQ(audio.Count("bg_music", "resume"), c.plays);
        // Reads the first sound by position, so bg_music has to stay first in the list. Only the
        // case {1, false} ends paused: one pause and no resume.
        EXPECT_EQ(Match3::AudioManager::instance->sounds[0].source->isPaused(), c.pauses == 1 && c.plays == 0)
            << "without turnOnMusic the music stays paused";
    }
}

}  // namespace
