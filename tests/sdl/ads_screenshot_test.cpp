// What a player sees of the ads: the banner strip under the board, and a rewarded video that
// covers the screen while it plays.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/picture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// A logged-in data folder and a settings file whose ads always fill.
struct AdsRun {
    TempDir dir;
    std::string data = (dir / "data").string(), config = (dir / "settings.json").string();
    AdsRun() {
        std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/config/development.json");
        auto doc = nlohmann::json::parse(in);
        doc["ads"]["fillRate"] = 1.0;
        std::ofstream(config) << doc.dump(2);
        EXPECT_EQ(RunProgram(Match3Binary(), {"prefs", "set", "FLAG_MATCH3_API_LOGGED_IN", "int", "1", "--data-dir", data})
                      .status,
                  0);
    }
    std::string Shot(std::vector<std::string> args) {
        std::string png = (dir / "shot.png").string();
        args.insert(args.end(), {"--headless", "--scene", "Match3", "--seed", "4", "--data-dir", data, "--config", config,
                                 "--screenshot", png});
        auto r = RunProgram(Match3Binary(), args);
        EXPECT_EQ(r.status, 0) << r.output;
        return png;
    }
};

TEST(AdsScreenshot, TheBannerIsAStripAlongTheBottomEdgeBelowTheFreeHeartsRow) {
    AdsRun run;
    Picture pic(run.Shot({"--frames", "180"}));
    ASSERT_NE(pic.s, nullptr) << IMG_GetError();
    // The strip's light background, across the width, in the bottom 56 pixels.
    for (int x : {90, 270, 530}) {
        SDL_Color c = pic.At(x, 956);
        EXPECT_GT(std::min({c.r, c.g, c.b}), 220) << "x " << x;
    }
    // Above it the scene's own dark background, and the red free-hearts button.
    SDL_Color above = pic.At(270, 895);
    EXPECT_LT(std::max({above.r, above.g, above.b}), 80);
    SDL_Color button = pic.At(172, 480 + 352);  // left of the caption
    EXPECT_GT(button.r, button.g + 60);
}

TEST(AdsScreenshot, ARewardedVideoInProgressCoversTheScreenWithTheNetworkAndItsControls) {
    AdsRun run;
    // The bot presses the free-hearts button 5 s into the game; the video runs 15 s.
    Picture pic(run.Shot({"--autoplay", "--frames", "600"}));
    ASSERT_NE(pic.s, nullptr) << IMG_GetError();
    SDL_Color screen = pic.At(100, 420);
    EXPECT_GT(screen.b, screen.r + 40) << "the blue picture of the video";
    SDL_Color shade = pic.At(270, 930);
    EXPECT_LT(std::max({shade.r, shade.g, shade.b}), 40) << "the shade covers the board and the banner";
    SDL_Color close = pic.At(540 - 75, 45);
    EXPECT_GT(close.b, close.g + 40) << "the violet close control, top right";
    SDL_Color progress = pic.At(60, 480 + 140);
    EXPECT_GT(progress.g, progress.r + 40) << "the green progress bar has begun";
}

}  // namespace
