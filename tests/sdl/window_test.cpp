/*
 * Drives a real SdlWindow from Home to the game and back, with clicks and keys pushed into SDL's
 * event queue instead of calls to the engine. Click and PressKey only queue events; App::RunFrames
 * then lets the runtime act on them, so each input is followed by a few frames before the scene or
 * panel is checked. The sequence is one chain: a step looks up its button in the scene the step
 * before it opened.
 */
#include <gtest/gtest.h>
#include "app/frame_loop.hpp"
#include "app/runtime.hpp"

#include "assets/sprites.hpp"
#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/audio_manager.hpp"
#include "shell/pref_keys.hpp"

namespace {

// Clicks through SDL's own event queue, as the window system would deliver them.
void Click(const SdlWindow& window, Engine& engine, const GameObject& target) {
    Vec2 bl, size;
    target.WorldRect(bl, size);
    Vec2 px = engine.CanvasToScreen(bl + size * 0.5f);
    SDL_Point w = window.WindowSize();
    int x = static_cast<int>(px.x * w.x / engine.screenSize().x);
    // Flipped because SDL counts y from the top: with a 960-high screen and a 480-high window, y
    // 900 becomes 30.
    int y = static_cast<int>((engine.screenSize().y - px.y) * w.y / engine.screenSize().y);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = 0;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

// Sends the key down without a matching key up, and fills in just the key code, not the scancode.
void PressKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

TEST(Window, OpensAtHomeAndItsButtonsChangeScenesThroughRealSdlInput) {
    SdlAudio audio;
    EXPECT_TRUE(audio.Open()) << "the dummy sound device opens";
    PreferenceStore prefs;
    prefs.SetInt(Match3::PrefKeys::kLoggedIn, 1);
    App::RuntimeConfig config;
    config.prefs = &prefs;
    config.audio = &audio;
    App::Runtime runtime(config);
    Engine& engine = runtime.engine();
    Scenes::RegisterAll(engine);
    SdlWindow window;
    std::string error;
    RenderHooks hooks;
    hooks.sprite = Assets::DrawSprite;
    ASSERT_TRUE(window.Open("test", engine, hooks, error)) << error;
    engine.LoadScene("Home");
    App::RunFrames(runtime, window, {3, nullptr});
    // Click divides by the screen size, so it has to be positive before the first click.
    EXPECT_GT(engine.screenSize().x, 0);

    Click(window, engine, *engine.Find("Match3"));
    App::RunFrames(runtime, window, {4, nullptr});
    // Stops the test here if the scene did not change, since the lines below use objects of the
    // new scene.
    ASSERT_EQ(engine.sceneName(), "Match3");
    EXPECT_TRUE(Match3::AudioManager::instance->sounds[0].source->isPlaying()) << "the music plays on the mixer";

    Click(window, engine, *engine.Find("HomeButton"));
    App::RunFrames(runtime, window, {4, nullptr});
    EXPECT_EQ(engine.sceneName(), "Home");

    // Escape closes the open panel first, then goes Home.
    Click(window, engine, *engine.Find("Match3"));
    App::RunFrames(runtime, window, {4, nullptr});
    Click(window, engine, *engine.Find("HelpButton"));
    App::RunFrames(runtime, window, {4, nullptr});
    ASSERT_TRUE(engine.Find("HelpPanel")->activeSelf());
    PressKey(SDLK_ESCAPE);
    App::RunFrames(runtime, window, {3, nullptr});
    EXPECT_FALSE(engine.Find("HelpPanel")->activeSelf());
    EXPECT_EQ(engine.sceneName(), "Match3");
    // The Back key is tried with the panel already closed, so this press leaves the scene, where
    // the Escape before it closed the panel and stayed.
    PressKey(SDLK_AC_BACK);
    App::RunFrames(runtime, window, {3, nullptr});
    EXPECT_EQ(engine.sceneName(), "Home");
}

}  // namespace
