// The two free-hearts roads of the board scene, each on a button of its own: the board's button
// and the settings screen's "More free hearts", on the desktop ads SDK and facade.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/headless/headless_input.hpp"
#include "scenes/game_settings.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"
#include "tests/ads/ads_rig.hpp"
#include "tests/support/input_steps.hpp"

namespace {
using AdsTest::Rig;
using namespace Match3::PrefKeys;

const char* kFacadeLine = "AdsForFreeHearts: Closed rewarded from:";

// The board scene of a signed-in player past the first run, with the given free-hearts road.
void LoadBoard(Rig& rig, const std::string& road) {
    PreferenceStore& prefs = rig.prefs();
    prefs.SetInt(kGlobalSettingsFinished, 1);
    prefs.SetInt(kMatch3SettingsFinished, 1);
    prefs.SetInt(kInitialScoringFinished, 1);
    prefs.SetInt(kLoggedIn, 1);
    prefs.SetInt(kFreeHeartCount, 10);
    auto doc = nlohmann::json::parse(std::ifstream(std::string(MATCH3_SOURCE_DIR) + "/config/development.json"));
    doc["ads"]["freeHeartsRoad"] = road;
    Scenes::RegisterAll(rig.engine(), Scenes::GameSettings::FromJson(doc));
    rig.engine().LoadScene("Match3");
    rig.engine().Step(1.0 / 60);
}

void Press(Rig& rig, const char* name) {
    GameObject* o = rig.engine().Find(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->activeInHierarchy()) << name;
    Headless::Tap(rig.engine(), Headless::ScreenCentre(*o));
}

bool Shown(Rig& rig, const char* name) { return rig.engine().Find(name)->activeInHierarchy(); }

TEST(FreeHeartsButtons, EachRoadHasItsButtonAndTheBoardsTakesTheOneTheSettingsName) {
    const struct {
        const char* road;
        bool boardUsesSdk;
    } cases[] = {{"sdk", true}, {"facade", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        Rig rig;
        LoadBoard(rig, c.road);
        rig.RunUntil(3.5);  // the SDK's ad loaded 2 s + 1 s in; the facade's video since about 1 s

        // The board's button.
        Press(rig, "FreeHeartsButton");
        rig.RunUntil(rig.SceneTime() + 3.5);
        EXPECT_EQ(rig.prefs().GetInt(kFreeHeartCount), 20);
        EXPECT_EQ(rig.sdk().showCalls(), c.boardUsesSdk ? 1 : 0);
        EXPECT_EQ(AdsTest::CountLines(rig.log, kFacadeLine), c.boardUsesSdk ? 0 : 1);

        // The settings screen's button takes the other road.
        Press(rig, "SettingsButton");
        ASSERT_TRUE(Shown(rig, "GlobalPanel"));
        Press(rig, "MoreFreeHeartsButton");
        rig.RunUntil(rig.SceneTime() + 3.5);
        EXPECT_EQ(rig.prefs().GetInt(kFreeHeartCount), 30);
        EXPECT_EQ(rig.sdk().showCalls(), 1);
        EXPECT_EQ(AdsTest::CountLines(rig.log, kFacadeLine), 1);
        EXPECT_EQ(rig.engine().Find("HeartScoreText")->GetComponent<Text>()->text, "30");
        EXPECT_TRUE(Shown(rig, "GlobalPanel")) << "the screen stays open";
    }
}

TEST(FreeHeartsButtons, TheSettingsScreensNoteShowsInItsWindowWhenNoVideoIsReady) {
    for (const char* road : {"sdk", "facade"}) {
        SCOPED_TRACE(road);
        Rig rig;
        LoadBoard(rig, road);
        rig.RunUntil(0.2);  // nothing has loaded yet on either road
        Press(rig, "SettingsButton");
        Press(rig, "MoreFreeHeartsButton");
        GameObject* note = rig.engine().Find("MoreFreeHeartsNotReady");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->activeInHierarchy());
        EXPECT_EQ(note->parent(), rig.engine().Find("GlobalPanel")->FindChild("Window"));
        EXPECT_FALSE(Shown(rig, "AdNotReadyPanel")) << "the board's note lies under the screen";
        rig.RunUntil(rig.SceneTime() + 2.1);
        EXPECT_FALSE(note->activeInHierarchy());
        EXPECT_EQ(rig.prefs().GetInt(kFreeHeartCount), 10);
    }
}

}  // namespace
