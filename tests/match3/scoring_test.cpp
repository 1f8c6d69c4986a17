/*
 * Checks what a cleared jewel is worth and where the points go: into the grid's score, the stored
 * score, the label that counts up and the best score. Most tests launch a board, lay out a single
 * line, clear it with one swipe and read the results a few frames later. Values set by hand must
 * go in between laying out and clearing, because they belong to the jewels then on the board. The
 * last test runs the real scene over a store on disk instead, since it checks what a click on a
 * difficulty saves.
 */
#include "match3/jewel_property.hpp"
#include "app/runtime.hpp"
#include "match3/settings.hpp"
#include "tests/support/input_steps.hpp"
#include "shell/pref_keys.hpp"
#include "tests/match3/board_fixture.hpp"
#include "platform/ui/event_system.hpp"
#include "scenes/scene_catalog.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace Match3::PrefKeys;

class Scoring : public BoardTest {
protected:
    // A row of three to clear with (3,4) Up; returns the three jewels' records.
    void PrepareLine() {
        // Starting from a board without moves leaves the swipe as the one source of points.
        auto b = NoMoveBoard();
        Put(b, 3, 4, 'Y');
        Put(b, 4, 3, 'Y');
        Put(b, 4, 5, 'Y');
        Fill(b);
    }
    // The values go to the left, the moved and the right jewel. The middle one is looked up at
    // (3,4), where it sits until the swipe.
    void SetValues(int a, int b, int c) {
        grid->JewelAt(4, 3)->GetComponent<JewelProperty>()->scoreValue = a;
        grid->JewelAt(3, 4)->GetComponent<JewelProperty>()->scoreValue = b;
        grid->JewelAt(4, 5)->GetComponent<JewelProperty>()->scoreValue = c;
    }
    void Clear() {
        Swipe(3, 4, {0, 30});
        // Three frames at 60 a second: enough to score the line, while the shown score has hardly
        // begun to count.
        StepSeconds(0.05);
    }
};

// A jewel worth 7 pays 7, 9 or 11 on levels 1, 2 and 3. The stored levels 0 and 7 are out of range
// and pay as easy.
TEST_F(Scoring, PointsDependOnTheDifficultyReadAtEachJewel) {
    struct Case {
        int difficulty, points;
    } cases[] = {{1, 21}, {2, 27}, {3, 33}, {0, 21}, {7, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        Launch();
        // Written after Launch on purpose: a level read once at launch would miss it.
        prefs.SetInt(kDifficulty, c.difficulty);
        PrepareLine();
        Clear();
        EXPECT_EQ(grid->Score(), c.points);
        EXPECT_EQ(prefs.GetInt(kScore), c.points);
        EXPECT_EQ(grid->GetScoreByDifficulty(7), c.points / 3);
    }
}

TEST_F(Scoring, TheShownScoreCountsUpOnePointEvery3Hundredths) {
    // At 60 frames a second 0.03 s is 1.8 frames: the count keeps its pace only because each wait
    // carries what the one before overshot.
    Launch();
    prefs.SetInt(kDifficulty, 2);
    PrepareLine();
    Clear();
    ASSERT_EQ(grid->Score(), 27);
    Text* shown = Find("ScoreText")->GetComponent<Text>();
    int start = grid->DisplayScore();
    EXPECT_LE(start, 2);
    // From a start of 1, 27 is 26 waits away, or 25 and a part if one is already running: 0.75 to
    // 0.78 s. This stops at 0.745 s, just short, and the next step reaches 0.815 s. Waits rounded
    // up to two whole frames would need about 0.867 s and fail.
    StepSeconds(0.03 * (26 - start) - 0.005);
    EXPECT_LT(grid->DisplayScore(), 27);
    StepSeconds(0.07);
    EXPECT_EQ(grid->DisplayScore(), 27);
    EXPECT_EQ(shown->text, "27");
    StepSeconds(1.0);
    EXPECT_EQ(grid->DisplayScore(), 27) << "it stops at the score";
}

TEST_F(Scoring, TheBestScoreIsWrittenOnlyWhenBeatenAndItsLabelFollowsOnceBeaten) {
    prefs.SetInt(kBestScore, 100);
    Launch();
    Text* bestLabel = Find("BestScoreText")->GetComponent<Text>();
    EXPECT_EQ(bestLabel->text, "100");
    PrepareLine();
    // 99 in all, one short of the record, so nothing may be written.
    SetValues(33, 33, 33);
    Clear();
    EXPECT_EQ(grid->Score(), 99);
    EXPECT_EQ(prefs.GetInt(kBestScore), 100);

    Launch();
    PrepareLine();
    // 33 + 34 + 34 = 101, just past the record.
    SetValues(33, 34, 34);
    Clear();
    EXPECT_EQ(prefs.GetInt(kBestScore), 101);
    EXPECT_EQ(Find("BestScoreText")->GetComponent<Text>()->text, "101") << "the new best shows as it is beaten";
    EXPECT_EQ(grid->BestBeforeGame(), 100) << "what \"New best!\" is measured against";
}

TEST_F(Scoring, TheDifficultyScreenMarksTheStoredLevelAndStoresAndSavesAClick) {
    TempDir dir;
    // Declared before the runtime, which holds a pointer to it, so that it is destroyed after it.
    PreferenceStore stored(dir / "prefs.json");
    stored.SetInt(kDifficulty, 1);
    stored.SetInt(kLoggedIn, 1);
    App::RuntimeConfig config;
    config.prefs = &stored;
    App::Runtime runtime(config);
    Engine& e = runtime.engine();
    Scenes::RegisterAll(e);
    e.LoadScene("Match3");
    e.Step(kStep);
    Headless::Tap(e, Headless::ScreenCentre(*e.Find("DifficultyButton")));
    ASSERT_TRUE(e.Find("DifficultyPanel")->activeSelf());
    auto* settings = e.Find("DifficultyPanel")->GetComponent<Match3::Settings>();
    // Pairs the sprite with the label's colour, so a mark that changes only one of them fails.
    auto look = [&](const char* name) {
        GameObject* b = e.Find(name);
        return std::pair{b->GetComponent<Image>()->sprite, b->GetComponentInChildren<Text>()->color};
    };
    const Color unselected{135, 112, 86, 255}, selected{109, 70, 0, 255};
    EXPECT_EQ(settings->checkboxColor(), unselected);
    EXPECT_EQ(settings->checkboxColorSelected(), selected);
    EXPECT_EQ(look("Easy"), std::pair(std::string("checkbox_selected"), selected));
    EXPECT_EQ(look("Hard"), std::pair(std::string("checkbox"), unselected));

    Headless::Tap(e, Headless::ScreenCentre(*e.Find("Hard")));
    EXPECT_EQ(stored.GetInt(kDifficulty), 3);
    EXPECT_FALSE(stored.dirty()) << "the click saves the store";
    // A second store opened on the same file sees only what has reached the disk.
    EXPECT_EQ(PreferenceStore(dir / "prefs.json").GetInt(kDifficulty), 3);
    EXPECT_EQ(look("Hard"), std::pair(std::string("checkbox_selected"), selected));
    EXPECT_EQ(look("Easy"), std::pair(std::string("checkbox"), unselected));
    EXPECT_EQ(look("Medium"), std::pair(std::string("checkbox"), unselected));

    // A click that leaves some other object selected only resets the marks, and still saves.
    e.events().SetSelected(e.Find("CloseButton")->ref());
    // An unrelated write leaves the store with something to save, so a clean store afterwards
    // proves that the handler saved.
    stored.SetInt("OTHER", 1);
    settings->OnClickDifficultyButtons();
    EXPECT_EQ(stored.GetInt(kDifficulty), 3);
    EXPECT_FALSE(stored.dirty());
    EXPECT_EQ(look("Hard"), std::pair(std::string("checkbox"), unselected));
}

}  // namespace
