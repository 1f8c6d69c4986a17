/*
 * Checks rendered pictures by sampling pixels at fixed places in a 540 by 960 layout. One test
 * builds a small canvas in this process and saves it through SaveScreenshot, to see that a
 * CanvasGroup's alpha reaches both its panel and a child below it. The parameterised test runs the
 * game program headless for a scene name, then opens the PNG that run wrote. Both write into a
 * TempDir and read back through Picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/runtime.hpp"
#include "platform/engine/engine.hpp"
#include "platform/sdl/screenshot.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/widgets.hpp"
#include "scenes/ui_factory.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// The spread between the strongest and weakest channel decides: a grey has 0 and fails, (200, 150,
// 110) has 90 and passes.
bool Saturated(SDL_Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 80; }

TEST(PrototypeScreens, TheRendererFadesEverythingUnderAUiGroup) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& canvas = Scenes::MakeCanvas(engine, "Canvas");
    // Over a black backdrop a faded colour is simply its alpha times itself, which makes the
    // expected values easy to work out.
    Scenes::MakePanel(canvas, "Black", {}, {540, 960}, Color::Rgb(0x000000), "");
    Image& hidden = Scenes::MakePanel(canvas, "Hidden", {-150, 0}, {100, 100}, Color::Rgb(0xFFFFFF), "");
    hidden.gameObject().AddComponent<CanvasGroup>().alpha = 0.0f;
    Image& half = Scenes::MakePanel(canvas, "Half", {150, 0}, {100, 100}, Color::Rgb(0xFF0000), "");
    half.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    Scenes::MakePanel(half.gameObject(), "Child", {0, 0}, {20, 20}, Color::Rgb(0x00FF00), "");
    TempDir dir;
    std::string png = (dir / "groups.png").string(), error;
    ASSERT_TRUE(SaveScreenshot(engine, RenderHooks{}, png, error)) << error;
    Picture pic(png);
    ASSERT_NE(pic.s, nullptr);
    SDL_Color h = pic.At(270 - 150, 480);
    EXPECT_LT(std::max({h.r, h.g, h.b}), 10) << "a group at alpha 0 hides its panel";
    // Thirty pixels right of the centre is inside the 100-wide panel but outside its 20-wide
    // child, so this reads the red alone: 255 x 0.5 is about 128.
    SDL_Color r = pic.At(270 + 150 + 30, 480);
    EXPECT_NEAR(r.r, 128, 3) << "half of the red over black";
    SDL_Color g = pic.At(270 + 150, 480);
    EXPECT_NEAR(g.g, 128, 3) << "the child is faded with its group";
}

// The three prototype scenes, rendered as a player sees them after two seconds.
class PrototypeScene : public ::testing::TestWithParam<const char*> {};

TEST_P(PrototypeScene, ShowsColourfulMovingContentAndAHomeButton) {
    TempDir dir;
    std::string png = (dir / "scene.png").string();
    auto r = RunProgram(Match3Binary(), {"--headless", "--scene", GetParam(), "--frames", "150", "--seed", "5",
                                         "--data-dir", (dir / "data").string(), "--screenshot", png});
    ASSERT_EQ(r.status, 0) << r.output;
    Picture pic(png);
    ASSERT_NE(pic.s, nullptr);
    // The home button, top left, is the launcher's purple.
    SDL_Color home = pic.At(30, 40);
    EXPECT_GT(home.b, home.g + 40) << "purple home button";
    std::string scene = GetParam();
    if (scene == "BlockPuzzle") {
        // Every cell of the 9 x 9 grid is light wood at its centre (cells 36.6 pixels apart).
        int wood = 0;
        for (int row = 0; row < 9; ++row)
            for (int col = 0; col < 9; ++col) {
                // The grid is centred on (270, 380): index 4 adds 146.24 to -146.2 and lands
                // there, while cell (0, 0) is sampled near (123, 233).
                SDL_Color c = pic.At(static_cast<int>(270 - 146.2f + 36.56f * col),
                                     static_cast<int>(380 - 146.2f + 36.56f * row));
                wood += c.r > 170 && c.r > c.b + 40;
            }
        EXPECT_EQ(wood, 81);
        // Each slot shows a block in a saturated colour.
        for (int x : {100, 270, 440}) {
            int coloured = 0;
            for (int y = 640; y < 760; y += 4)
                for (int dx = -60; dx <= 60; dx += 4) coloured += Saturated(pic.At(x + dx, y));
            EXPECT_GT(coloured, 20) << "slot at x " << x;
        }
    } else {
        std::set<int> hues;
        for (int y = 200; y < 960; y += 8)
            for (int x = 0; x < 540; x += 8) {
                SDL_Color c = pic.At(x, y);
                // The strict comparisons pass ties on: yellow (200, 200, 0) counts as 1 and
                // magenta (200, 0, 200) as 2.
                if (Saturated(c)) hues.insert(c.r > c.g && c.r > c.b ? 0 : c.g > c.b ? 1 : 2);
            }
        EXPECT_GE(hues.size(), 2u) << "more than one colour on screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, PrototypeScene, ::testing::Values("BlockPuzzle", "FlappyBirdPink", "BubbleShooter"));

}  // namespace
