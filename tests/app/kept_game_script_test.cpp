// Scripted runs of the real program for what the board now tells a player: the hint on a board
// whose only moves are standing lines, the game kept across Home and across a restart, and the
// best score shown as it is beaten.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

struct GameRun {
    TempDir dir;
    std::string Data() const { return (dir / "data").string(); }
    std::string Path(const std::string& file) const { return (dir / file).string(); }
    void Pref(const std::string& key, const std::string& type, const std::string& value) {
        ProgramResult r = RunProgram(Match3Binary(), {"prefs", "set", key, type, value, "--data-dir", Data()});
        ASSERT_EQ(r.status, 0) << r.output;
    }
    ProgramResult Script(const std::string& script, const std::string& seed = "7") {
        std::ofstream(dir / "script.txt") << script;
        return RunProgram(Match3Binary(), {"--script", Path("script.txt"), "--data-dir", Data(), "--seed", seed});
    }
    nlohmann::json Dump(const std::string& file) const {
        std::ifstream in(dir / file);
        return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    }
};

// A 10 x 10 board, row 0 first, of red, green and blue in diagonal stripes (no move), with a
// yellow row at row 2 (columns 1 to 3) and a purple column at column 7 (rows 5 to 7).
nlohmann::json TwoStandingLines() {
    const char* stripes[3] = {"red", "green", "blue"};
    nlohmann::json board = nlohmann::json::array();
    for (int r = 0; r < 10; ++r) {
        nlohmann::json row = nlohmann::json::array();
        for (int c = 0; c < 10; ++c) {
            std::string color = stripes[(r + c) % 3];
            if (r == 2 && c >= 1 && c <= 3) color = "yellow";
            if (c == 7 && r >= 5 && r <= 7) color = "purple";
            row.push_back(color);
        }
        board.push_back(row);
    }
    return board;
}

void KeepGame(GameRun& run, int score, int best) {
    nlohmann::json game = {{"board", TwoStandingLines()}, {"score", score}, {"difficulty", 1}, {"bestBefore", best}};
    run.Pref("FLAG_MATCH3_API_LOGGED_IN", "int", "1");
    run.Pref("MATCH3_BEST_SCORE", "int", std::to_string(best));
    run.Pref("MATCH3_GAME_IN_PROGRESS", "string", game.dump());
}

TEST(KeptGameScript, TwoStandingLinesShowTheHintWithinSixSecondsOfTheLastMove) {
    GameRun run;
    KeepGame(run, 30, 40);
    ProgramResult r = run.Script(R"(click Continue
wait 4.5
expect-active Hint 0
wait 1
expect-active Hint 1
screenshot )" + run.Path("hint.png") + R"(
swipe 2 1 right
expect-active Hint 0
wait 6
expect-active Hint 1
dump )" + run.Path("dump.json") + "\n");
    ASSERT_EQ(r.status, 0) << r.output;
    nlohmann::json dump = run.Dump("dump.json");
    EXPECT_EQ(dump["score"], 30 + 21) << "the hinted swipe cleared the yellow row";
    EXPECT_EQ(dump["bestScore"], 51);
}

TEST(KeptGameScript, TheBestScoreShowsAsItIsBeaten) {
    GameRun run;
    KeepGame(run, 30, 40);
    ProgramResult r = run.Script(R"(click Continue
wait 0.1
expect-text BestScoreText 40
swipe 2 1 right
wait 1
expect-text ScoreText 51
expect-text BestScoreText 51
)");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(KeptGameScript, HomeOrAQuitKeepsTheGameAndContinueBringsBackItsBoardScoreAndDifficulty) {
    GameRun run;
    KeepGame(run, 30, 40);
    run.Pref("MATCH3_DIFFICULTY", "int", "2");
    // A move on medium, then Home: "Continue" is offered with the score, and takes the game back.
    ProgramResult first = run.Script(R"(click Continue
wait 0.1
swipe 5 7 up
wait 2
dump )" + run.Path("left.json") + R"(
click Home
wait 0.5
expect-active ContinueButton 1
expect-text Canvas/ContinueButton/Score 51 points
click Continue
wait 0.5
dump )" + run.Path("back.json") + "\n");
    ASSERT_EQ(first.status, 0) << first.output;
    nlohmann::json left = run.Dump("left.json"), back = run.Dump("back.json");
    EXPECT_EQ(left["score"], 51) << "the purple column cleared at 7 a jewel: the kept game's difficulty is easy";
    EXPECT_EQ(back["board"], left["board"]);
    EXPECT_EQ(back["score"], left["score"]);
    EXPECT_EQ(back["displayScore"], left["score"]);
    EXPECT_EQ(back["prefs"]["MATCH3_DIFFICULTY"], left["prefs"]["MATCH3_DIFFICULTY"]);

    // The run ends (an orderly quit); the next start offers the same game.
    ProgramResult second = run.Script("click Continue\nwait 0.5\ndump " + run.Path("restarted.json") + "\n", "99");
    ASSERT_EQ(second.status, 0) << second.output;
    nlohmann::json restarted = run.Dump("restarted.json");
    EXPECT_EQ(restarted["board"], left["board"]);
    EXPECT_EQ(restarted["score"], left["score"]);
    EXPECT_EQ(restarted["prefs"]["MATCH3_DIFFICULTY"], 1);

    // "Play Jewels" starts a new game as before.
    ProgramResult fresh = run.Script("click Play Jewels\nwait 0.5\ndump " + run.Path("fresh.json") + "\n");
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_EQ(run.Dump("fresh.json")["score"], 0);
    EXPECT_NE(run.Dump("fresh.json")["board"], left["board"]);
}

TEST(KeptGameScript, HomeOffersNoContinueWithoutAKeptGame) {
    GameRun run;
    ProgramResult r = run.Script("wait 0.2\nexpect-active ContinueButton 0\nexpect-active Match3 1\n");
    EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
