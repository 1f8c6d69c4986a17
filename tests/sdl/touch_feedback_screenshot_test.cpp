// The board's answers to a touch, as a player sees them drawn: a held button, a held jewel and the
// hint change what is on the screen where they are (MATCH3_KEEP_SCREENSHOTS keeps the pictures).
#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "match3/main_grid.hpp"
#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/input.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"
#include "tests/support/input_steps.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Pixels of the rectangle (x, y, w, h from the top left) that differ between two pictures.
int Changed(SDL_Surface* a, SDL_Surface* b, SDL_Rect r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            n += static_cast<const Uint32*>(a->pixels)[y * (a->pitch / 4) + x] !=
                 static_cast<const Uint32*>(b->pixels)[y * (b->pitch / 4) + x];
    return n;
}

// The screen rectangle (top-left origin) of an object, grown by `margin` pixels.
SDL_Rect Around(Engine& engine, GameObject& o, Vec2 size, int margin) {
    Vec2 c = Headless::ScreenCentre(o);
    float s = engine.canvasScale();
    int h = static_cast<int>(engine.screenSize().y);
    return SDL_Rect{static_cast<int>(c.x - size.x * s / 2) - margin, h - static_cast<int>(c.y + size.y * s / 2) - margin,
                    static_cast<int>(size.x * s) + 2 * margin, static_cast<int>(size.y * s) + 2 * margin};
}

TEST(TouchFeedbackScreenshot, AHeldButtonAHeldJewelAndTheHintAreDrawn) {
    PreferenceStore prefs;
    prefs.SetInt(Match3::PrefKeys::kLoggedIn, 1);
    App::RuntimeConfig config;
    config.prefs = &prefs;
    config.seed = 7;
    App::Runtime runtime(config);
    Engine& engine = runtime.engine();
    Scenes::RegisterAll(engine);
    engine.LoadScene("Match3");
    engine.StepSeconds(1.2);  // the first refill of nothing: every jewel at rest
    TempDir dir;
    SDL_Surface* idle = ShootScene(engine, dir.path(), "board_idle.png");
    ASSERT_NE(idle, nullptr);

    // The Level button held down for a third of a second.
    GameObject& level = *engine.Find("DifficultyButton");
    engine.input().QueueMouseButton(0, true, Headless::ScreenCentre(level));
    engine.StepSeconds(0.3);
    SDL_Surface* held = ShootScene(engine, dir.path(), "pressed_button.png");
    ASSERT_NE(held, nullptr);
    SDL_Rect button = Around(engine, level, level.rect.size, 2);
    EXPECT_GT(Changed(idle, held, button), button.w * button.h / 2) << "most of the held button looks different";
    engine.input().QueueMouseButton(0, false, engine.CanvasToScreen({5, 955}));  // let go off the button
    engine.StepSeconds(0.2);
    ASSERT_FALSE(engine.Find("DifficultyPanel")->activeSelf());

    // A jewel held down: raised and ringed.
    auto* grid = engine.Find("Board")->GetComponent<Match3::MainGrid>();
    GameObject& jewel = *grid->JewelAt(4, 4);
    engine.input().QueueMouseButton(0, true, Headless::ScreenCentre(jewel));
    engine.StepSeconds(0.3);
    SDL_Surface* pressed = ShootScene(engine, dir.path(), "pressed_jewel.png");
    ASSERT_NE(pressed, nullptr);
    float cell = grid->GetCellSize() * jewel.WorldScale().x;
    SDL_Rect around = Around(engine, jewel, {cell, cell}, 1);
    EXPECT_GT(Changed(idle, pressed, around), around.w * around.h / 4) << "the held jewel's cell looks different";
    engine.input().QueueMouseButton(0, false, Headless::ScreenCentre(jewel));  // a tap: selected
    engine.StepSeconds(0.1);
    engine.input().QueueMouseButton(0, true, Headless::ScreenCentre(jewel));  // and let go again
    engine.Step(1.0 / 60);
    engine.input().QueueMouseButton(0, false, Headless::ScreenCentre(jewel));
    engine.Step(1.0 / 60);
    ASSERT_EQ(grid->SelectedJewel(), nullptr);

    // Five seconds later the hint.
    engine.StepSeconds(5.2);
    ASSERT_TRUE(engine.Find("Hint")->activeSelf());
    SDL_Surface* hint = ShootScene(engine, dir.path(), "hint.png");
    ASSERT_NE(hint, nullptr);
    SDL_Rect ring = Around(engine, *engine.Find("Hint"), {cell, cell}, 2);
    EXPECT_GT(Changed(idle, hint, ring), ring.w * ring.h / 8) << "a ring is drawn round the jewel to move";
    for (SDL_Surface* s : {idle, held, pressed, hint}) SDL_FreeSurface(s);
}

}  // namespace
