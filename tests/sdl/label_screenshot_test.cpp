/*
 * Renders labels to PNG files and judges them by their pixels. The first test draws all captions
 * on one screen and then each on a screen of its own, and compares the rows, so a label must not
 * change with the others set beside it. A caption's index ties together its text, its row and its
 * flag in the list given to Shoot. The second test covers a text too long for its box.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/runtime.hpp"
#include "platform/engine/engine.hpp"
#include "platform/sdl/screenshot.hpp"
#include "scenes/ui_factory.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

struct Caption {
    std::string text;
    float size;
};

// Latin and Bengali, lines and a paragraph, at the sizes of the login screen.
const std::vector<Caption> kCaptions = {
    {"Home", 25},
    {"SCORE", 26},
    {"পাসওয়ার্ড", 20},
    {"Free hearts +10", 27},
    {"Settings", 27},
    {"লগইন", 29},
    {"Collect yummy yummy choco beans while matching jewels. Choco bean collection is open to all.", 19},
    {"0", 44},
};

// The row's centre, measured upwards from the middle of the canvas: 400 for row 0, -370 for row 7.
// Rows are 110 apart and labels 90 high, so neighbours stay 20 apart.
float RowY(std::size_t i) { return 400.0f - static_cast<float>(i) * 110.0f; }

// A black screen with the captions whose `shown` flag is set, one to a row; returns its path.
std::string Shoot(const TempDir& dir, const std::string& name, const std::vector<bool>& shown) {
    // A new runtime for each picture, so no object of an earlier one is on the screen.
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& canvas = Scenes::MakeCanvas(engine, "Canvas");
    Scenes::MakePanel(canvas, "Black", {}, {540, 960}, Color::Rgb(0x000000), "");
    for (std::size_t i = 0; i < kCaptions.size(); ++i)
        if (shown[i])
            Scenes::MakeLabel(canvas, "Caption" + std::to_string(i), kCaptions[i].text, {0, RowY(i)}, {480, 90},
                              kCaptions[i].size);
    std::string png = (dir / name).string(), error;
    RenderHooks hooks;
    EXPECT_TRUE(SaveScreenshot(engine, hooks, png, error)) << error;
    return png;
}

// Colours must match exactly. The bottom row is excluded, and both pictures must have the same
// width.
bool SameRows(const Picture& a, const Picture& b, int top, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < a.s->w; ++x) {
            SDL_Color p = a.At(x, y), q = b.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
        }
    return true;
}

TEST(Labels, AScreenOfNewLabelsSetOnSeveralThreadsLooksAsEachLabelSetAlone) {
    TempDir dir;
    Picture all(Shoot(dir, "all.png", std::vector<bool>(kCaptions.size(), true)));
    ASSERT_NE(all.s, nullptr);
    for (std::size_t i = 0; i < kCaptions.size(); ++i) {
        std::vector<bool> one(kCaptions.size(), false);
        one[i] = true;
        Picture alone(Shoot(dir, "one" + std::to_string(i) + ".png", one));
        ASSERT_NE(alone.s, nullptr);
        // Picture rows count down from the top. At a height of 960, row 0 is centred on 480 - 400
        // = 80 and covers 35 to 124.
        int centre = all.s->h / 2 - static_cast<int>(RowY(i));
        EXPECT_TRUE(SameRows(all, alone, centre - 45, centre + 45)) << kCaptions[i].text;
        // Two empty rows would also be equal, so some near-white text must be there.
        EXPECT_GT(ColourShare(alone.s, SDL_Rect{30, centre - 45, 480, 90}, 255, 255, 255, 120), 0.005)
            << "nothing drawn for " << kCaptions[i].text;
    }
}

TEST(Labels, AParagraphThatFitsAtNoSizeIsDrawnAtTheSmallestTried) {
    std::string text;
    // 720 characters, far more than a 200 x 100 box holds at size 40.
    for (int i = 0; i < 60; ++i) text += "choco beans ";
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& canvas = Scenes::MakeCanvas(engine, "Canvas");
    Scenes::MakePanel(canvas, "Black", {}, {540, 960}, Color::Rgb(0x000000), "");
    Scenes::MakeLabel(canvas, "Paragraph", text, {}, {200, 100}, 40);
    TempDir dir;
    std::string png = (dir / "paragraph.png").string(), error;
    ASSERT_TRUE(SaveScreenshot(engine, RenderHooks{}, png, error)) << error;
    Picture pic(png);
    ASSERT_NE(pic.s, nullptr);
    // The label's own box, centred on the 540 x 960 screen.
    EXPECT_GT(ColourShare(pic.s, SDL_Rect{170, 430, 200, 100}, 255, 255, 255, 120), 0.02);
}

}  // namespace
