// The game in progress survives leaving the board: it is kept after every move, taken back by
// "Continue" with the same board, score and difficulty, refused (for a new game) when it does not
// fit, and dropped when the game ends. The best score shows as it is beaten, "New best!" at the end.
#include <map>

#include "match3/continue_game.hpp"
#include "match3/saved_game.hpp"
#include "platform/engine/log.hpp"
#include "shell/pref_keys.hpp"
#include "tests/match3/board_fixture.hpp"

namespace {

using namespace Match3::PrefKeys;
using Match3::SavedGame;

// The preference store outlives each Launch, so launching twice in one test stands for leaving the
// board and coming back to it.
class SavedGames : public BoardTest {
protected:
    // Parses the stored text afresh on each call, for a board of 10 rows and 10 columns. Text that
    // does not parse or fit gives an empty optional, so test the result before reading its fields.
    std::optional<SavedGame> Kept() const { return SavedGame::FromJson(prefs.GetString(kGameInProgress), 10, 10); }
    // Board colours (row 0 first) from letters given top row first, as Fill takes them.
    static std::vector<std::vector<std::string>> Names(const std::vector<std::string>& topFirst) {
        // A letter missing here makes at() throw, so a mistyped board stops the test instead of
        // yielding an empty colour.
        const std::map<char, std::string> names = {{'R', "red"},   {'O', "orange"}, {'Y', "yellow"},
                                                   {'G', "green"}, {'B', "blue"},   {'P', "purple"},
                                                   {'W', "white"}, {'K', "pink"},   {'T', "teal"}};
        std::vector<std::vector<std::string>> out;
        // Walks the strings backwards because row 0 is the bottom row: of ten strings the last
        // becomes out[0] and the first out[9].
        for (auto row = topFirst.rbegin(); row != topFirst.rend(); ++row) {
            out.emplace_back();
            for (char l : *row) out.back().push_back(names.at(l));
        }
        return out;
    }
};

TEST_F(SavedGames, EveryMoveKeepsTheBoardScoreAndDifficultyAndContinueTakesThemBack) {
    prefs.SetInt(kDifficulty, 2);
    Launch();
    EXPECT_FALSE(prefs.HasKey(kGameInProgress)) << "a game without a move is not kept";
    // The extra P jewels matter after the swipe: moving (7,3) up completes P at columns 1, 2 and 3
    // of row 8. Without a second move the swipe could end the game, and an ended game is not kept.
    auto b = OneMove();
    Put(b, 8, 1, 'P');
    Put(b, 8, 2, 'P');
    Put(b, 7, 3, 'P');  // a second move: (7,3) Up
    Fill(b);
    Swipe(3, 4, {0, 30});
    // One second lets the clearing and refilling settle, so the grid's colours can be compared
    // with the kept ones.
    StepSeconds(1.0);
    std::optional<SavedGame> kept = Kept();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->board, grid->ColorNames());
    // Medium pays 9 for a jewel, so three give 27.
    EXPECT_EQ(kept->score, 27) << "three jewels on medium";
    EXPECT_EQ(kept->difficulty, 2);
    const auto board = grid->ColorNames();

    // Home, then "Continue" (the difficulty changed meanwhile is set back to the game's).
    prefs.SetInt(kDifficulty, 3);
    // The second argument asks for the kept game to be resumed; a Launch without it starts a new
    // one.
    Launch(99, true);
    EXPECT_EQ(grid->ColorNames(), board);
    EXPECT_EQ(grid->Score(), 27);
    EXPECT_EQ(grid->DisplayScore(), 27) << "the score does not count up again from 0";
    EXPECT_EQ(Find("ScoreText")->GetComponent<Text>()->text, "27");
    EXPECT_EQ(prefs.GetInt(kScore), 27);
    EXPECT_EQ(prefs.GetInt(kDifficulty), 2);
    EXPECT_TRUE(grid->CheckInvariants().empty()) << grid->CheckInvariants();
    // The jewels must already rest on their cells, since no time is stepped here in which they
    // could fall into place.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(grid->JewelAt(r, c)->WorldPosition(), grid->CellAt(r, c)->WorldPosition()) << r << "," << c;
    EXPECT_FALSE(Find(Match3::ContinueGame::kResumeMarker)) << "the request is taken once";

    // The resumed game plays on and is kept again; "Play Jewels" starts anew and, until its first
    // move, leaves the kept game as it is.
    Fill(OneMove());
    Swipe(3, 4, {0, 30});
    StepSeconds(1.0);
    // The second 27 also shows that medium is in force again: on hard, the level stored just
    // before resuming, the same three jewels would add 33.
    EXPECT_EQ(Kept()->score, 27 + 27);
    const std::string before = prefs.GetString(kGameInProgress);
    Launch(5);
    EXPECT_EQ(grid->Score(), 0);
    EXPECT_NE(grid->ColorNames(), Kept()->board);
    EXPECT_EQ(prefs.GetString(kGameInProgress), before);
}

// Each case spoils a kept game in one way and expects its own warning, a fresh playable board and
// a score of 0. The kept text is deleted only when its board has no move left; text refused for
// another reason stays in the store.
TEST_F(SavedGames, AKeptGameThatDoesNotFitStartsANewGameWithAWarning) {
    // The numbers are the score 40, the difficulty 1 and the best score before the game, 10.
    SavedGame good{Names(OneMove()), 40, 1, 10};
    SavedGame noMove{Names(NoMoveBoard()), 40, 1, 10};
    SavedGame unknown = good;
    unknown.board[2][3] = "gold";
    SavedGame small = good;
    // Drops the last row, which is the top one, leaving nine.
    small.board.pop_back();
    struct Case {
        const char* name;
        std::string text;
        const char* warning;
        bool dropped;
    } cases[] = {
        {"not JSON", "{board", "not JSON", false},
        {"nine rows", small.ToJson(), "has not 10 rows", false},
        {"a colour no template makes", unknown.ToJson(), "\"gold\"", false},
        {"a board without a move", noMove.ToJson(), "no move left", true},
        {"a difficulty of 4", R"({"board":[],"score":1,"difficulty":4,"bestBefore":0})", "has not 10 rows", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        prefs.SetString(kGameInProgress, k.text);
        // A new capture for each case keeps an earlier case's warnings from satisfying this one.
        // It must exist before Launch, which writes them.
        LogCapture log;
        Launch(7, true);
        EXPECT_TRUE(log.ContainsSubstring(k.warning)) << "the warning says why";
        EXPECT_TRUE(log.ContainsSubstring("a new game starts"));
        EXPECT_EQ(grid->Score(), 0);
        EXPECT_TRUE(grid->AnyMoveLeft());
        EXPECT_TRUE(grid->CheckInvariants().empty()) << grid->CheckInvariants();
        EXPECT_EQ(prefs.HasKey(kGameInProgress), !k.dropped);
    }
    std::string why;
    // With a size of 0 by 0 the empty board fits, so the check gets as far as the difficulty. In
    // the table above the same text is read for a 10 by 10 board and is refused for its rows
    // first.
    EXPECT_FALSE(SavedGame::FromJson(R"({"board":[],"score":1,"difficulty":4,"bestBefore":0})", 0, 0, &why));
    EXPECT_EQ(why, "the kept game's difficulty is not 1, 2 or 3");
    EXPECT_FALSE(SavedGame::FromJson(R"({"board":[],"score":-1,"difficulty":1,"bestBefore":0})", 0, 0, &why));
    EXPECT_EQ(why, "the kept game's score is out of range");
    EXPECT_EQ(SavedGame::FromJson(good.ToJson(), 10, 10), good) << "what is written reads back the same";
}

// Both rounds play the same two lines on easy, the first worth 3 x 7 = 21. That beats a best of 10
// but not one of 100, so only the first round may end with the new best label.
TEST_F(SavedGames, AFinishedGameIsDroppedAndNewBestShowsWhenTheRecordFell) {
    for (int best : {10, 100}) {
        SCOPED_TRACE(best == 10 ? "the record falls" : "the record stands");
        // Set before Launch, because a game measures its record against the best score stored when
        // it began. Setting it again also wipes out what the first round wrote.
        prefs.SetInt(kBestScore, best);
        Launch();
        // The P jewels leave a second move, so the first swipe does not finish the game and the
        // key can be seen before it is dropped.
        auto b = OneMove();
        Put(b, 8, 1, 'P');
        Put(b, 8, 2, 'P');
        Put(b, 7, 3, 'P');
        Fill(b);
        Text* bestLabel = Find("BestScoreText")->GetComponent<Text>();
        Swipe(3, 4, {0, 30});
        StepSeconds(0.5);
        ASSERT_TRUE(prefs.HasKey(kGameInProgress));
        EXPECT_EQ(bestLabel->text, best == 10 ? "21" : "100") << "the best shows as it is beaten";
        Fill(NoMoveBoard());
        auto b2 = NoMoveBoard();
        Put(b2, 3, 4, 'Y');
        Put(b2, 4, 3, 'Y');
        Put(b2, 4, 5, 'Y');
        Fill(b2);
        Swipe(3, 4, {0, 30});
        // Swapping in a board without moves straight after the swipe makes the following check end
        // the game, whatever jewels would have dropped in.
        Fill(NoMoveBoard());
        StepSeconds(0.2);
        ASSERT_TRUE(grid->IsGameOver());
        EXPECT_FALSE(prefs.HasKey(kGameInProgress)) << "a finished game is not offered";
        EXPECT_FALSE(Find("NewBestText")->activeInHierarchy()) << "not before the panel";
        // The panel comes some seconds after the game ends, so the label is checked once before
        // this wait and once after it.
        StepSeconds(9.0);
        ASSERT_TRUE(grid->IsGameOverPopupShown());
        EXPECT_EQ(Find("NewBestText")->activeInHierarchy(), best == 10);
    }
}

}  // namespace
