/*
 * Runs the real game binary with autoplay and checks which data folder it plays in and what it
 * leaves behind, then checks in-process that the player stops itself when stuck. The first two
 * tests start a child program, wait for it to end, and judge it by its exit status, its output and
 * the files on disk. The last one drives an engine from the board fixture by game time, so a
 * minute of waiting costs no real minute.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/auto_player.hpp"
#include "scenes/ui_factory.hpp"
#include "tests/match3/board_fixture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// A missing folder gives false, not true, so a pass also proves the folder is still there. The
// directory test comes first because constructing the iterator on a missing path throws; a
// default-constructed iterator is the end iterator.
bool EmptyFolder(const std::filesystem::path& p) {
    return std::filesystem::is_directory(p) && std::filesystem::directory_iterator(p) == std::filesystem::directory_iterator();
}

TEST(AutoplayFromHome, PressesPlayJewelsAndPlaysInAThrowAwayFolderThatIsGoneAfterwards) {
    TempDir dir;
    // All three must exist before the run, since EmptyFolder rejects a missing folder.
    for (const char* sub : {"xdg", "home", "tmp"}) std::filesystem::create_directories(dir / sub);
    ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").string());
    ScopedEnv home("HOME", (dir / "home").string());
    ScopedEnv tmp("TMPDIR", (dir / "tmp").string());
    // The dump lies beside the three folders, not in one of them, so it cannot upset the emptiness
    // checks.
    std::string dump = (dir / "state.json").string();
    // No --scene (Home) and no --data-dir, as a new player would type it.
    auto r = RunProgram(Match3Binary(), {"--headless", "--autoplay", "--games", "1", "--seed", "4", "--dump-state", dump});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("game 1: score"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("throw-away data folder"), std::string::npos) << r.output;
    std::ifstream in(dump);
    auto state = nlohmann::json::parse(in);
    EXPECT_EQ(state["scene"], "Match3");
    EXPECT_GT(state["prefs"]["MATCH3_BEST_SCORE"].get<int>(), 0) << "it played in its own store";
    EXPECT_TRUE(EmptyFolder(dir / "xdg")) << "the player's data folder is untouched";
    EXPECT_TRUE(EmptyFolder(dir / "home"));
    EXPECT_TRUE(EmptyFolder(dir / "tmp")) << "the throw-away folder is removed at the end";
}

TEST(AutoplayFromHome, AGivenDataFolderIsKept) {
    TempDir dir;
    std::string data = (dir / "data").string();
    auto r = RunProgram(Match3Binary(), {"--headless", "--autoplay", "--games", "1", "--seed", "4", "--data-dir", data});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("throw-away"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "prefs.json"));
}

// The player gives up, says why and asks to quit when nothing moves on for a minute of game time.
class AutoplayGivesUp : public BoardTest {};

TEST_F(AutoplayGivesUp, OnABoardThatTakesNoMoveAndOnAScreenWithNothingToPress) {
    struct Case {
        const char* name;
        bool board;
        const char* reason;
    } cases[] = {{"a board without a move that is not over", true, "the board takes none of the moves"},
                 {"a screen with nothing to press", false, "has no board and no \"Play Jewels\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch();
        if (c.board) {
            Fill(NoMoveBoard());
        } else {
            engine->RegisterScene("Blank", [](Engine& e) { Scenes::MakeCanvas(e, "Canvas"); });
            engine->LoadScene("Blank");
            Step();
        }
        App::AutoPlayer& player = App::AddAutoPlayer(*engine, 1);
        // 55 s stays under the 60 s limit, so neither a failure nor a quit may show yet; the 10 s
        // below bring the total to 65 s and cross it.
        StepSeconds(55.0);
        EXPECT_TRUE(player.failure().empty()) << player.failure();
        EXPECT_FALSE(engine->quitRequested());
        // Capturing starts only now, so the count covers the last 10 s. Exactly one error means
        // the player reports once, though stepping goes on after the limit.
        LogCapture log;
        StepSeconds(10.0);
        EXPECT_TRUE(engine->quitRequested());
        EXPECT_NE(player.failure().find(c.reason), std::string::npos) << player.failure();
        EXPECT_NE(player.failure().find("no progress for 60 s of game time"), std::string::npos);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
}

}  // namespace
