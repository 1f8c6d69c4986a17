#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/runtime.hpp"
#include "assets/sprites.hpp"
#include "platform/engine/engine.hpp"
#include "platform/sdl/screenshot.hpp"
#include "scenes/ui_factory.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// The background at full size tinted, and a half-transparent one over a red panel, with the
// background's rows filled in one by one or (without the hook) copied from its scaled picture.
std::string Shoot(const TempDir& dir, const std::string& name, bool rowByRow) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& canvas = Scenes::MakeCanvas(engine, "Canvas");
    Scenes::MakePanel(canvas, "Background", {}, {540, 960}, Color::Rgb(0x2A1B3D), "background");
    Scenes::MakePanel(canvas, "Red", {0, -200}, {400, 300}, Color::Rgb(0xE02020), "");
    Scenes::MakePanel(canvas, "Veil", {0, -200}, {300, 200}, Color::Rgb(0x80C0FF, 128), "background");
    RenderHooks hooks;
    hooks.sprite = Assets::DrawSprite;
    if (rowByRow) hooks.rowsOfOneColour = Assets::RowsOfOneColour;
    std::string png = (dir / name).string(), error;
    EXPECT_TRUE(SaveScreenshot(engine, hooks, png, error)) << error;
    return png;
}

TEST(SpriteRows, AGradientFilledRowByRowLooksAsItsScaledPicture) {
    TempDir dir;
    Picture rows(Shoot(dir, "rows.png", true)), picture(Shoot(dir, "picture.png", false));
    ASSERT_NE(rows.s, nullptr);
    ASSERT_NE(picture.s, nullptr);
    ASSERT_EQ(rows.s->w, picture.s->w);
    ASSERT_EQ(rows.s->h, picture.s->h);
    int most = 0;
    for (int y = 0; y < rows.s->h; ++y)
        for (int x = 0; x < rows.s->w; ++x) {
            SDL_Color a = rows.At(x, y), b = picture.At(x, y);
            most = std::max({most, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    // The rows are the gradient's exact colours; the scaled picture's are interpolated from half as many.
    EXPECT_LE(most, 2);
    SDL_Color top = rows.At(270, 5), bottom = rows.At(270, 955), veiled = rows.At(270, 680);
    EXPECT_GT(top.b, bottom.b) << "lighter at the top";
    EXPECT_GT(veiled.r, 100) << "the red shows through the half-transparent veil";
    EXPECT_GT(veiled.b, 40) << "and the veil over it";
}

}  // namespace
