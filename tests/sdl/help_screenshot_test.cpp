#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"
#include "tests/support/input_steps.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Share of the pixels in a rectangle that are dark ink on the light panel.
double Ink(SDL_Surface* s, SDL_Rect r) {
    int ink = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            Uint32 px = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
            Uint8 red = px >> 16 & 0xFF, green = px >> 8 & 0xFF, blue = px & 0xFF;
            ink += red < 140 && green < 110 && blue < 90;
        }
    return static_cast<double>(ink) / (r.w * r.h);
}

TEST(HelpScreen, TheBengaliTextsAreDrawnOnThePanel) {
    PreferenceStore prefs;
    prefs.SetInt(Match3::PrefKeys::kLoggedIn, 1);
    App::RuntimeConfig config;
    config.prefs = &prefs;
    App::Runtime runtime(config);
    Engine& engine = runtime.engine();
    Scenes::RegisterAll(engine);
    engine.LoadScene("Match3");
    engine.Step(1.0 / 60);
    Headless::Tap(engine, Headless::ScreenCentre(*engine.Find("HelpButton")));
    ASSERT_TRUE(engine.Find("HelpPanel")->activeSelf());

    TempDir dir;
    SDL_Surface* s = ShootScene(engine, dir.path(), "help.png");
    ASSERT_NE(s, nullptr);
    // The title row and a paragraph (how to play) carry ink; the margin beside them does not.
    EXPECT_GT(Ink(s, {120, 75, 300, 50}), 0.03) << "title";
    EXPECT_GT(Ink(s, {60, 190, 420, 130}), 0.03) << "paragraph";
    EXPECT_LT(Ink(s, {30, 190, 12, 130}), 0.01) << "margin";
    SDL_FreeSurface(s);
}

}  // namespace
