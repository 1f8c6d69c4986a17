// What a signed-in player sees on the board: the balance line (beans, taka, hearts) under the
// scores and, when the counter is full, the reward popup with its balance and both buttons.
#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "match3/main_grid.hpp"
#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace Match3::PrefKeys;

// Share of the pixels in a rectangle (top-left origin, pixels) close to the given colour.
double Share(SDL_Surface* s, SDL_Rect r, Uint8 red, Uint8 green, Uint8 blue) { return ColourShare(s, r, red, green, blue, 60); }

TEST(EarningScreens, TheBalanceLineAndTheRewardPopupAreReadable) {
    PreferenceStore prefs;
    prefs.SetInt(kGlobalSettingsFinished, 1);
    prefs.SetInt(kLoggedIn, 1);
    prefs.SetInt(kCollectChocoBean, 1);
    prefs.SetInt(kServeAds, 1);
    prefs.SetFloat(kDiamondPoint, 1251.05f);
    prefs.SetInt(kFreeHeartCount, 10);
    App::RuntimeConfig config;
    config.prefs = &prefs;
    App::Runtime runtime(config);
    Engine& engine = runtime.engine();
    Scenes::RegisterAll(engine);
    engine.LoadScene("Match3");
    engine.Step(1.0 / 60);
    TempDir dir;

    SDL_Surface* board = ShootScene(engine, dir.path(), "balance.png");
    ASSERT_NE(board, nullptr);
    // The gold balance figures under the scores; nothing gold in the margin.
    EXPECT_GT(Share(board, {80, 200, 140, 34}, 0xF7, 0xC9, 0x48), 0.05) << "beans";
    EXPECT_GT(Share(board, {340, 200, 100, 34}, 0xF7, 0xC9, 0x48), 0.05) << "taka";
    EXPECT_LT(Share(board, {0, 200, 20, 34}, 0xF7, 0xC9, 0x48), 0.01) << "margin";
    SDL_FreeSurface(board);

    // The popup as the board opens it: the counter is full at once.
    auto* grid = engine.Find("Board")->GetComponent<Match3::MainGrid>();
    grid->minRewardPopupOpenerPoint = 0;
    engine.Find("RewardPopup")->SetActive(true);
    engine.Find("RewardPopup")->FindDescendant("DiamondPointText")->GetComponent<Text>()->text = "1251.1";
    engine.Step(1.0 / 60);
    SDL_Surface* popup = ShootScene(engine, dir.path(), "reward_popup.png");
    ASSERT_NE(popup, nullptr);
    EXPECT_GT(Share(popup, {120, 300, 300, 60}, 0x5A, 0x3A, 0x12), 0.03) << "title ink";
    EXPECT_GT(Share(popup, {130, 545, 280, 60}, 0x30, 0xA4, 0x6C), 0.4) << "the green video button";
    SDL_FreeSurface(popup);
}

}  // namespace
