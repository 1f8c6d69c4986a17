#include "match3/game_over_script.hpp"
#include "tests/support/input_steps.hpp"
#include "shell/pref_keys.hpp"
#include "tests/match3/board_fixture.hpp"

namespace {

using namespace Match3::PrefKeys;

class GameOver : public BoardTest {
protected:
    // Loads the board with two prepared moves: (3,4) Up and (6,7) Up, each completing a row.
    void Begin() {
        Launch();
        auto b = NoMoveBoard();
        Put(b, 3, 4, 'Y');
        Put(b, 4, 3, 'Y');
        Put(b, 4, 5, 'Y');
        Put(b, 6, 7, 'P');
        Put(b, 7, 6, 'P');
        Put(b, 7, 8, 'P');
        Fill(b);
    }
    // After the move, Fill(NoMoveBoard()) paints every jewel still on the board, so that the
    // clearing's check finds no move whatever the refill brought.
    void MoveThenRelease(int row, int column) {
        Vec2 from = JewelPixel(row, column);
        Press(from);
        Release(from + Vec2{0, 30});
    }
    GameObject* Panel() { return Find("GameOverPanel"); }
    GameObject* Notice() { return Find("NoMoreMatchesPanel"); }
};

TEST_F(GameOver, IsDetectedWhenTheLastJewelOfAClearingIsRemovedAndThePanelFollows) {
    for (int music : {0, 1}) {
        SCOPED_TRACE(music ? "music on" : "music off");
        prefs.SetInt(kMusic, music);
        Begin();
        MoveThenRelease(3, 4);
        Fill(NoMoveBoard());
        Step(2);
        EXPECT_FALSE(grid->IsGameOver());
        Step();  // 0.05 s after the move
        EXPECT_TRUE(grid->IsGameOver());
        EXPECT_FALSE(Notice()->activeSelf());
        StepSeconds(5.0 - 1e-6);
        EXPECT_TRUE(Notice()->activeSelf()) << "the notice after 5 s";
        double panelAt = music ? 3.4 : 3.0;
        StepSeconds(panelAt - 2 * step);
        EXPECT_FALSE(Panel()->activeSelf());
        for (int i = 0; i < 2 && !Panel()->activeSelf(); ++i) Step();
        EXPECT_TRUE(Panel()->activeSelf());
        // The frame that shows the panel is drawn with its labels filled.
        EXPECT_EQ(Find("GameOverScoreText")->GetComponent<Text>()->text, std::to_string(grid->Score()));
        EXPECT_EQ(Find("GameOverBestScoreText")->GetComponent<Text>()->text,
                  std::to_string(prefs.GetInt(kBestScore)));
        EXPECT_TRUE(grid->IsGameOverPopupShown());
        EXPECT_TRUE(Notice()->activeSelf()) << "the notice stays under the panel";
        EXPECT_EQ(Count("game_over"), 1);
        EXPECT_EQ(Count("bg_music", "pause"), music);
        audio.ClearEvents();

        // From now on swipes do nothing and play nothing.
        auto board = grid->ColorNames();
        Swipe(6, 7, {0, 30});
        EXPECT_EQ(grid->ColorNames(), board);
        EXPECT_EQ(Count("wrong_match") + Count("match"), 0);
    }
}

TEST_F(GameOver, AStandingLineIsStillAMove) {
    Begin();
    auto b = NoMoveBoard();
    Put(b, 6, 3, 'Y');
    Put(b, 6, 4, 'Y');
    Put(b, 6, 5, 'Y');
    Put(b, 3, 4, 'P');
    Put(b, 4, 3, 'P');
    Put(b, 4, 5, 'P');
    Fill(b);
    MoveThenRelease(3, 4);
    Fill(b);  // the refill is painted over; the standing yellow line remains
    StepSeconds(0.1);
    EXPECT_FALSE(grid->IsGameOver());
    Fill(NoMoveBoard());
    EXPECT_FALSE(grid->MatchAvailable());
}

TEST_F(GameOver, OverlappingClearingsShowThePanelOnceAndSilenceFollowsTheFlag) {
    for (int sound : {1, 0}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        prefs.SetInt(kSound, sound);
        Begin();
        MoveThenRelease(3, 4);  // released in frame F
        Vec2 second = JewelPixel(6, 7);
        Press(second);                  // F + 1
        Release(second + Vec2{0, 30});  // F + 2, before the first clearing's check at F + 3
        Fill(NoMoveBoard());
        StepSeconds(0.1);
        EXPECT_TRUE(grid->IsGameOver());
        EXPECT_EQ(grid->Score(), 42) << "both lines were cleared";
        StepSeconds(10.0);
        EXPECT_TRUE(Panel()->activeSelf());
        EXPECT_EQ(Count("game_over"), sound) << "the later routine ends without a sound";
        EXPECT_EQ(grid->RunningRoutines(), 1) << "only the score counter is left";
    }
}

TEST_F(GameOver, ReplayStartsANewGameThatKeepsTheBestScore) {
    Begin();
    MoveThenRelease(3, 4);
    Fill(NoMoveBoard());
    StepSeconds(9.0);
    ASSERT_TRUE(Panel()->activeSelf());
    EXPECT_EQ(Find("GameOverScoreText")->GetComponent<Text>()->text, "21");
    EXPECT_EQ(Find("GameOverBestScoreText")->GetComponent<Text>()->text, "21");
    EXPECT_EQ(Find("BestScoreText")->GetComponent<Text>()->text, "21");
    Headless::Tap(*engine, Headless::ScreenCentre(*Find("ReplayButton")));
    Step();  // the new board starts
    grid = Find("Board")->GetComponent<Match3::MainGrid>();
    EXPECT_FALSE(Panel()->activeSelf());
    EXPECT_FALSE(grid->IsGameOver());
    EXPECT_EQ(grid->Score(), 0);
    EXPECT_EQ(prefs.GetInt(kScore), 0);
    EXPECT_EQ(prefs.GetInt(kBestScore), 21);
    EXPECT_EQ(Find("ScoreText")->GetComponent<Text>()->text, "0");
    EXPECT_EQ(Find("BestScoreText")->GetComponent<Text>()->text, "21");
}

}  // namespace
