/*
 * Plays the Match3 scene in the real binary and checks the state it dumps at the end. RunGame
 * starts the program, waits for it and returns the dump as JSON; the tests then compare boards by
 * seed, play games to their end, and sign up against a live service process. The temporary folder
 * carries the state: runs given the same one share their preferences, and each overwrites the dump
 * of the run before.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/server/server_fixture.hpp"
#include "tests/support/move_oracle.hpp"
#include "texts/translate.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using Board = std::vector<std::vector<std::string>>;

// Takes the arguments by value so that it can append the common options to its own copy. The
// status check is an EXPECT because an ASSERT cannot be used in a function that returns a value;
// if the program wrote no dump, the parse throws and the test fails there.
nlohmann::json RunGame(const TempDir& dir, std::vector<std::string> args, std::string* output = nullptr) {
    std::string dump = (dir / "state.json").string();
    args.insert(args.end(), {"--headless", "--scene", "Match3", "--data-dir", (dir / "data").string(),
                             "--dump-state", dump});
    auto r = RunProgram(Match3Binary(), args);
    EXPECT_EQ(r.status, 0) << r.output;
    if (output) *output = r.output;
    std::ifstream in(dump);
    return nlohmann::json::parse(in);
}

TEST(Autoplay, TheSeedDecidesTheStartingBoardWhichHasNoTouchingEqualColours) {
    TempDir dir;
    Board first = RunGame(dir, {"--seed", "11", "--frames", "1"})["board"];
    // This run reuses the data folder the first one left, so equal boards also show that stored
    // preferences do not change what the seed gives.
    Board again = RunGame(dir, {"--seed", "11", "--frames", "1"})["board"];
    Board other = RunGame(dir, {"--seed", "12", "--frames", "1"})["board"];
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // Stops the test before the indexing below if the board has another height.
    ASSERT_EQ(first.size(), 10u);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            // Looking only right and down visits each touching pair once: 90 pairs across and 90
            // down on a 10 x 10 board.
            if (c + 1 < 10) {
                EXPECT_NE(first[r][c], first[r][c + 1]);
            }
            if (r + 1 < 10) {
                EXPECT_NE(first[r][c], first[r + 1][c]);
            }
        }
}

TEST(Autoplay, ThreeGamesEndByThemselvesOnABoardWithoutMoves) {
    for (const char* difficulty : {"1", "3"}) {
        SCOPED_TRACE(difficulty);
        TempDir dir;
        // The difficulty is stored by a separate run beforehand, in the same data folder that
        // RunGame passes to the game.
        ASSERT_EQ(RunProgram(Match3Binary(), {"prefs", "set", "MATCH3_DIFFICULTY", "int", difficulty, "--data-dir",
                                              (dir / "data").string()})
                      .status,
                  0);
        std::string output;
        auto state = RunGame(dir, {"--autoplay", "--games", "3", "--seed", "5"}, &output);
        EXPECT_TRUE(state["gameOver"].get<bool>());
        EXPECT_TRUE(state["gameOverPopupShown"].get<bool>());
        EXPECT_FALSE(BoardHasMove(state["board"].get<Board>())) << output;
        // Group 2 is the score and group 3 the moves: "game 2: score 140, moves 9" gives 140 and
        // 9.
        std::regex line(R"(game (\d+): score (\d+), moves (\d+))");
        int games = 0;
        for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
            ++games;
            // The best score must reach the score of each game in the output, not just the last
            // one.
            EXPECT_GE(state["bestScore"].get<int>(), std::stoi((*it)[2])) << (*it)[0];
            EXPECT_GT(std::stoi((*it)[3]), 0);
        }
        EXPECT_EQ(games, 3) << output;
        EXPECT_EQ(state["score"], state["prefs"]["MATCH3_SCORE"]);
        EXPECT_EQ(output.find("invariant"), std::string::npos) << output;
        EXPECT_NE(output.find("frames/s"), std::string::npos);
    }
}

}  // namespace

namespace {

TEST(Autoplay, SignsUpThroughTheLoginPanelWhenTheServiceAnswersAndStoresNothingWhenItDoesNot) {
    TempDir dir;
    // A settings file pointing the game at a real service on a free port.
    auto server = std::make_unique<ServerProcess>("sqlite");
    std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/config/development.json");
    nlohmann::json cfg = nlohmann::json::parse(in);
    // Only the address differs from the development settings. The service must already be running
    // here, because its port is part of that address.
    cfg["backend"]["development"]["baseUrl"] = "http://127.0.0.1:" + std::to_string(server->port()) + "/api/";
    std::string config = (dir / "config.json").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game reads it.
    std::ofstream(config) << cfg.dump();

    auto state = RunGame(dir, {"--autoplay", "--games", "1", "--seed", "2", "--config", config});
    EXPECT_EQ(state["prefs"]["FLAG_MATCH3_API_LOGGED_IN"], 1);
    EXPECT_EQ(state["prefs"]["MATCH3_API_USER_ID"].get<std::string>().size(), 32u);
    // The sign-up's 1251 beans, and what the game's videos earned on top (tests/e2e checks the sums).
    EXPECT_GE(state["prefs"]["MATCH3_API_DIAMOND_POINT"].get<float>(), 1251.0f);
    // The test did not choose the user name, so it reads it from the preferences the run dumped.
    std::string user = state["prefs"]["MATCH3_API_USER_USERNAME"];
    TestClient client(server->port());
    auto login = client.Post("user/login", nlohmann::json{{"username", user}, {"password", "wrong-password"}});
    EXPECT_EQ(login.json()["errorCode"], 4009) << "the server has the account";

    server.reset();  // the service is gone
    // A new folder, so the offline run does not start with the account stored above. The settings
    // file is the same and still names the port of the stopped service.
    TempDir other;
    std::string log = (other / "log.txt").string();
    auto offline = RunGame(other, {"--autoplay", "--games", "1", "--seed", "2", "--config", config, "--log", log});
    std::ifstream lines(log);
    std::string text((std::istreambuf_iterator<char>(lines)), {});
    EXPECT_NE(text.find("Api: message " + Match3::Translate::text.at("error_unknown")), std::string::npos);
    // The keys must be absent altogether; a stored 0 would fail too.
    EXPECT_FALSE(offline["prefs"].contains("FLAG_MATCH3_API_LOGGED_IN"));
    EXPECT_FALSE(offline["prefs"].contains("MATCH3_API_USER_ID"));
    EXPECT_TRUE(offline["gameOverPopupShown"].get<bool>()) << "the game goes on without the service";
}

}  // namespace
