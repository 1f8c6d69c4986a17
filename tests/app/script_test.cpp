// Scripted headless runs of the real program: the black-box way to drive every screen.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/script_run.hpp"

namespace {

// Gives a pointer into the dump itself, so it must not outlive the dump, and null when no entry
// has the path. Paths can repeat, as those of the board's cells do; the first match in the list is
// returned.
const nlohmann::json* FindUi(const nlohmann::json& dump, const std::string& path) {
    for (const auto& entry : dump["ui"])
        if (entry["path"] == path) return &entry;
    return nullptr;
}

TEST(Script, PlayJewelsFromHomeShowsTheBoardInTheDump) {
    ScriptRun run;
    run.Run("# Home, then the board\nclick Play Jewels\nwait 1\ndump " + run.Path("dump.json") + "\n");
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    EXPECT_EQ(run.dump["scene"], "Match3");
    int cells = 0;
    // The cells share one path, so they are counted by adding up the comparisons, each worth 0 or
    // 1.
    for (const auto& entry : run.dump["ui"]) cells += entry["path"] == "Canvas/BoardFrame/Board/Cell";
    EXPECT_EQ(cells, 100) << "every cell of the 10 x 10 board is listed";
    const auto* board = FindUi(run.dump, "Canvas/BoardFrame/Board");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ((*board)["active"], true);
    EXPECT_EQ((*board)["position"].size(), 2u);
}

TEST(Script, TheDifficultyScreenStoresThePickedLevel) {
    ScriptRun run;
    // The panel is closed again before the dump, so the check reads the stored level and not the
    // state of an open screen. The dump line stands outside the raw string because its path is
    // known only at run time.
    run.Run(R"(click Match3
wait 0.5
click Canvas/LoginPanel/Window/CloseButton
expect-active Canvas/LoginPanel 0
click DifficultyButton
expect-active DifficultyPanel 1
click Canvas/DifficultyPanel/Window/Hard
click Canvas/DifficultyPanel/Window/CloseButton
wait 0.2
expect-active DifficultyPanel 0
dump )" + run.Path("dump.json") + "\n");
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    EXPECT_EQ(run.dump["prefs"]["MATCH3_DIFFICULTY"], 3) << "Hard is stored as 3";
}

TEST(Script, ABadLineIsNamedAndNothingRuns) {
    struct Case {
        std::string script;
        std::string expected;
    };
    const Case cases[] = {
        {"wait 1\njump 3 4\n", "line 2: unknown command 'jump'"},
        {"# a comment\n\nwait soon\n", "line 3: wait takes a number of seconds"},
        {"swipe 1 2 sideways\n", "line 1: swipe takes a row, a column and up, down, left or right"},
        {"expect-active Canvas 2\n", "line 1: expect-active takes an object path and 0 or 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptRun run;
        run.Run(c.script + "dump " + run.Path("dump.json") + "\n");
        // Status 2 means the script could not be read, unlike 3 for an expectation that failed
        // during the run.
        EXPECT_EQ(run.result.status, 2) << run.result.output;
        EXPECT_NE(run.result.output.find(c.expected), std::string::npos) << run.result.output;
        EXPECT_FALSE(std::filesystem::exists(run.dir / "data" / "prefs.json")) << "the run did not start";
    }
}

TEST(Script, AFailedExpectationNamesThePathTheWantedAndTheFoundValue) {
    ScriptRun run;
    run.Run("click Match3\nwait 0.3\nexpect-text Canvas/HelpButton/Text Help\ndump " + run.Path("dump.json") + "\n");
    EXPECT_EQ(run.result.status, 3) << run.result.output;
    EXPECT_NE(run.result.output.find("script line 3: Canvas/HelpButton/Text: wanted text \"Help\", found \"?\""),
              std::string::npos)
        << run.result.output;
}

TEST(Script, SwipesAndTypingGoThroughThePlayersInputPath) {
    ScriptRun run;
    run.Run(R"(click Match3
wait 0.5
type Canvas/LoginPanel/Window/UsernameInput player_one
expect-text UsernameInput player_one
click Canvas/LoginPanel/Window/CloseButton
swipe 0 0 up
wait 1
dump )" + run.Path("dump.json") + "\n");
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    EXPECT_EQ(run.dump["scene"], "Match3");
}

}  // namespace
