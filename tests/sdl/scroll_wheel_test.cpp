// The mouse wheel through SDL's own event queue scrolls the help panel's texts, away from the
// player towards the top and towards the player further down.
#include <gtest/gtest.h>

#include "app/frame_loop.hpp"
#include "app/runtime.hpp"
#include "assets/sprites.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/widgets.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"

namespace {

// Queues one event for the centre of the target. The canvas point is turned into engine screen
// pixels and then scaled to the window, whose size may differ: x 100 on a 540-wide screen becomes
// 50 in a 270-wide window. SDL copies the event into its queue, so the local may go; frames must
// be run before the result can be checked.
void PushAt(const SdlWindow& window, Engine& engine, const GameObject& target, Uint32 type, int wheel = 0) {
    Vec2 bl, size;
    target.WorldRect(bl, size);
    Vec2 px = engine.CanvasToScreen(bl + size * 0.5f);
    SDL_Point w = window.WindowSize();
    int x = static_cast<int>(px.x * w.x / engine.screenSize().x);
    // The engine's y grows upwards and SDL's downwards, hence the flip before the scaling.
    int y = static_cast<int>((engine.screenSize().y - px.y) * w.y / engine.screenSize().y);
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else if (type == SDL_MOUSEWHEEL) {
        e.wheel.y = wheel;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

TEST(Window, TheMouseWheelScrollsTheHelpTexts) {
    // Declared before the runtime that gets its address, so it outlives it.
    PreferenceStore prefs;
    prefs.SetInt(Match3::PrefKeys::kLoggedIn, 1);
    prefs.SetInt(Match3::PrefKeys::kGlobalSettingsFinished, 1);
    App::RuntimeConfig config;
    config.prefs = &prefs;
    App::Runtime runtime(config);
    Engine& engine = runtime.engine();
    Scenes::RegisterAll(engine);
    // Declared after the runtime, so it is destroyed first, while the engine handed to Open still
    // exists.
    SdlWindow window;
    std::string error;
    RenderHooks hooks;
    hooks.sprite = Assets::DrawSprite;
    ASSERT_TRUE(window.Open("test", engine, hooks, error)) << error;
    engine.LoadScene("Match3");
    App::RunFrames(runtime, window, {3, nullptr});
    GameObject& helpButton = *engine.Find("HelpButton");
    PushAt(window, engine, helpButton, SDL_MOUSEBUTTONDOWN);
    PushAt(window, engine, helpButton, SDL_MOUSEBUTTONUP);
    App::RunFrames(runtime, window, {3, nullptr});
    ASSERT_TRUE(engine.Find("HelpPanel")->activeSelf());
    GameObject& view = *engine.Find("HelpScroll");
    auto* scroll = view.GetComponent<ScrollView>();
    ASSERT_FLOAT_EQ(scroll->scrollPosition(), 0);

    // PushAt puts no position into a wheel event, so the pointer has to be moved over the scroll
    // view first.
    PushAt(window, engine, view, SDL_MOUSEMOTION);
    PushAt(window, engine, view, SDL_MOUSEWHEEL, -2);  // towards the player: further down
    App::RunFrames(runtime, window, {2, nullptr});
    // Wheel -2 from position 0 moves two steps down; the +1 below takes one back and leaves one
    // step.
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), 2 * scroll->wheelStep);
    PushAt(window, engine, view, SDL_MOUSEWHEEL, 1);
    App::RunFrames(runtime, window, {2, nullptr});
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), scroll->wheelStep);
}

}  // namespace
