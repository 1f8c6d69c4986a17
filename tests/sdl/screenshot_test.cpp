#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/support/picture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Hue in degrees, or -1 for a grey (white, black and greys have no hue).
int Hue(SDL_Color c) {
    float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx - mn < 0.15f) return -1;
    float h = mx == r ? std::fmod((g - b) / (mx - mn), 6.0f) : mx == g ? (b - r) / (mx - mn) + 2 : (r - g) / (mx - mn) + 4;
    return static_cast<int>(std::lround(h * 60.0f + 360.0f)) % 360;
}

TEST(Screenshot, TheBoardShowsAGridOfJewelsInManyColoursAndTheScores) {
    TempDir dir;
    std::string data = (dir / "data").string(), png = (dir / "board.png").string();
    ASSERT_EQ(RunProgram(Match3Binary(), {"prefs", "set", "FLAG_MATCH3_API_LOGGED_IN", "int", "1", "--data-dir", data}).status, 0);
    auto r = RunProgram(Match3Binary(), {"--headless", "--scene", "Match3", "--frames", "60", "--seed", "4",
                                         "--data-dir", data, "--screenshot", png});
    ASSERT_EQ(r.status, 0) << r.output;
    Picture pic(png);
    ASSERT_NE(pic.s, nullptr) << IMG_GetError();
    EXPECT_LT(pic.s->w, pic.s->h) << "portrait";

    // The board spans the width; sample the centre of each of the 10 x 10 cells.
    std::set<int> hueBuckets;
    int coloured = 0;
    const float left = 270 - 252 + 25.2f, bottom = 480 + 40 + 252 - 25.2f;  // cell (0, 0) centre, y down
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) {
            SDL_Color c = pic.At(static_cast<int>(left + 50.4f * col), static_cast<int>(bottom - 50.4f * row));
            int h = Hue(c);
            bool bright = std::max({c.r, c.g, c.b}) > 120;
            if (bright) ++coloured;
            if (h >= 0 && bright) hueBuckets.insert(h / 30);
        }
    EXPECT_GE(coloured, 95) << "nearly every cell shows a bright jewel at its centre";
    EXPECT_GE(hueBuckets.size(), 5u) << "at least five clearly different colours";

    // The score captions and numbers are drawn as light text on the dark top bar.
    auto lightPixels = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += std::min({pic.At(x, y).r, pic.At(x, y).g, pic.At(x, y).b}) > 200;
        return n;
    };
    EXPECT_GT(lightPixels(120, 140, 180, 190), 30) << "the score";
    EXPECT_GT(lightPixels(360, 140, 420, 190), 30) << "the best score";
}

}  // namespace
