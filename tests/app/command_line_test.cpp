/*
 * Checks the program's command line from outside: options, the prefs subcommands, exit codes, and
 * how a run ends on a signal or without a display. Tests pass state from one run to the next
 * through a data folder, and read results from the dump, the output, or a PreferenceStore opened
 * on prefs.json. Runs that end by themselves go through RunProgram. The signal test forks its own
 * child because it needs the process id while the game is still running.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/prefs/preference_store.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

nlohmann::json ReadJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

TEST(CommandLine, FirstRunWritesTheDefaultsAndALaterRunKeepsThePlayersChanges) {
    TempDir dir;
    std::string data = (dir / "data").string(), dump = (dir / "state.json").string();
    auto r = RunProgram(Match3Binary(), {"--headless", "--data-dir", data, "--frames", "5", "--dump-state", dump});
    ASSERT_EQ(r.status, 0) << r.output;
    auto prefs = ReadJson(dump)["prefs"];
    // Only these keys are compared, so further entries in the dump do no harm.
    const nlohmann::json expected = {
        {"FLAG_COLLECT_CHOCO_BEAN", 1},  {"FLAG_GLOBAL_SETTINGS_FINISHED", 1},
        {"FLAG_INTEREST_BASED_ADS", 1},  {"FLAG_MATCH3_INITIAL_SCORING_FINISHED", 1},
        {"FLAG_MATCH3_SETTINGS_FINISHED", 1}, {"FLAG_MUSIC", 1},
        {"FLAG_SOUND", 1},               {"MATCH3_DIFFICULTY", 1},
        {"MATCH3_FREE_HEART_COUNT", 10},
    };
    for (auto& [key, value] : expected.items()) EXPECT_EQ(prefs[key], value) << key;
    // The dump is what the program reported; opening the file afresh checks that the defaults also
    // reached the disk.
    PreferenceStore onDisk(dir / "data" / "prefs.json");
    EXPECT_EQ(onDisk.GetInt("MATCH3_FREE_HEART_COUNT"), 10);

    // The first three values differ from the defaults above (0 for 1, 3 for 1, 25 for 10), so a
    // later run that wrote the defaults again would be noticed. Each set is a process of its own
    // that must load the file, change one entry and save the rest.
    for (auto set : std::vector<std::vector<std::string>>{{"FLAG_MUSIC", "int", "0"},
                                                          {"MATCH3_DIFFICULTY", "int", "3"},
                                                          {"MATCH3_FREE_HEART_COUNT", "int", "25"},
                                                          {"MATCH3_API_DIAMOND_POINT", "float", "1251.05"}}) {
        std::vector<std::string> args = {"prefs", "set"};
        args.insert(args.end(), set.begin(), set.end());
        args.insert(args.end(), {"--data-dir", data});
        ASSERT_EQ(RunProgram(Match3Binary(), args).status, 0);
    }
    r = RunProgram(Match3Binary(), {"--headless", "--data-dir", data, "--scene", "Match3", "--frames", "5",
                                    "--dump-state", dump});
    ASSERT_EQ(r.status, 0) << r.output;
    auto state = ReadJson(dump);
    EXPECT_EQ(state["scene"], "Match3");
    EXPECT_EQ(state["prefs"]["FLAG_MUSIC"], 0);
    EXPECT_EQ(state["prefs"]["MATCH3_DIFFICULTY"], 3);
    EXPECT_EQ(state["prefs"]["MATCH3_FREE_HEART_COUNT"], 25);
    // 1251.05 has no exact binary form, so both sides are compared as float; compared with a
    // double the nearest float, about 1251.05005, would differ.
    EXPECT_EQ(state["prefs"]["MATCH3_API_DIAMOND_POINT"].get<float>(), 1251.05f);

    auto got = RunProgram(Match3Binary(), {"prefs", "get", "MATCH3_API_DIAMOND_POINT", "--data-dir", data});
    // The text must come back as it was typed, not as the longer digits of the nearest float.
    EXPECT_EQ(got.output, "1251.05\n");
    auto list = RunProgram(Match3Binary(), {"prefs", "list", "--data-dir", data});
    EXPECT_NE(list.output.find("MATCH3_DIFFICULTY\tint\t3\n"), std::string::npos) << list.output;
    EXPECT_EQ(RunProgram(Match3Binary(), {"prefs", "delete", "FLAG_MUSIC", "--data-dir", data}).status, 0);
    // A deleted key is told apart from an empty value by the exit status 1.
    EXPECT_EQ(RunProgram(Match3Binary(), {"prefs", "get", "FLAG_MUSIC", "--data-dir", data}).status, 1);
}

TEST(CommandLine, BadArgumentsAreNamedExitNonZeroAndWriteNothing) {
    TempDir dir;
    std::string data = (dir / "data").string(), dump = (dir / "state.json").string();
    // Each case pairs the arguments with a text the output must contain, so that the user learns
    // which word was refused. The values sit close to valid ones: "match3" differs from the scene
    // Match3 only in case, 1.5 is a number but no int, and 99999999999 is beyond the 32-bit limit
    // of 2147483647. The bytes 0xff and 0xfe never occur in UTF-8.
    struct Case {
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {{"--frames", "x"}, "--frames"},
        {{"--frames"}, "--frames"},
        {{"--scene", "match3"}, "match3"},
        {{"--colour", "red"}, "--colour"},
        {{"--games", "2"}, "--autoplay"},
        {{"--config", (dir / "missing.json").string()}, "missing.json"},
        {{"prefs", "set", "A", "int", "1.5"}, "1.5"},
        {{"prefs", "set", "A", "double", "1"}, "double"},
        {{"prefs", "set", "A", "int", "99999999999"}, "99999999999"},
        {{"prefs", "frobnicate"}, "usage"},
        {{"prefs", "set", "K", "string", "\xff"}, "not valid UTF-8"},
        {{"prefs", "set", "K\xfe", "int", "1"}, "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Appended after the case's own words, so the bare --frames is followed by another option
        // instead of a number.
        args.insert(args.end(), {"--data-dir", data});
        // The headless and dump options belong to game runs; the prefs subcommands get the data
        // folder alone.
        if (args[0] != "prefs") args.insert(args.end(), {"--headless", "--dump-state", dump});
        auto r = RunProgram(Match3Binary(), args);
        EXPECT_NE(r.status, 0) << c.named;
        EXPECT_NE(r.output.find(c.named), std::string::npos) << r.output;
        // The test never creates this folder itself, so its presence would mean that the program
        // wrote something before it refused the arguments. The cases share both paths, so whatever
        // one leaves behind fails the later ones too.
        EXPECT_FALSE(std::filesystem::exists(data)) << c.named;
        EXPECT_FALSE(std::filesystem::exists(dump)) << c.named;
    }
    auto help = RunProgram(Match3Binary(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--dump-state"), std::string::npos);
}

TEST(CommandLine, APreferenceFileWithOneBadByteStartsSignedInWithEveryOtherEntry) {
    TempDir dir;
    std::string data = (dir / "data").string(), dump = (dir / "state.json").string();
    // An ordinary run first, so that the file holds the game's own entries beside the account
    // added below.
    ASSERT_EQ(RunProgram(Match3Binary(), {"--headless", "--scene", "Match3", "--frames", "5", "--data-dir", data}).status, 0);
    const std::vector<std::vector<std::string>> account = {
        {"FLAG_MATCH3_API_LOGGED_IN", "int", "1"},
        {"MATCH3_API_USER_ID", "string", "0123456789abcdef0123456789abcdef"},
        {"MATCH3_API_USER_USERNAME", "string", "PLAYER0001"},
        {"MATCH3_API_USER_EMAIL", "string", "someone@example.org"},
    };
    for (const auto& a : account) {
        std::vector<std::string> args = {"prefs", "set"};
        args.insert(args.end(), a.begin(), a.end());
        args.insert(args.end(), {"--data-dir", data});
        ASSERT_EQ(RunProgram(Match3Binary(), args).status, 0);
    }
    PreferenceStore before(dir / "data" / "prefs.json");
    // Taken before the file is damaged, as the values to compare with afterwards.
    auto expected = before.values();
    std::string text;
    {
        // Binary mode keeps the bytes as they are, and the block closes the stream before the same
        // file is written again.
        std::ifstream in(dir / "data" / "prefs.json", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the third character of the name, the A in PLAYER0001, with a byte that no UTF-8
    // text contains. The length stays the same and the JSON around it stays intact.
    text[text.find("PLAYER0001") + 2] = '\xff';
    std::ofstream(dir / "data" / "prefs.json", std::ios::binary) << text;

    auto r = RunProgram(Match3Binary(), {"--headless", "--scene", "Match3", "--frames", "5", "--data-dir", data,
                                         "--dump-state", dump});
    ASSERT_EQ(r.status, 0) << r.output;
    auto state = ReadJson(dump);
    for (const auto& entry : state["ui"])
        if (entry["path"] == "Canvas/LoginPanel") {
            EXPECT_EQ(entry["active"], false) << "signed in: no login panel";
        }
    PreferenceStore after(dir / "data" / "prefs.json");
    for (const auto& [key, value] : expected)
        if (key != "MATCH3_SCORE") {
            ASSERT_TRUE(after.HasKey(key)) << key;
            EXPECT_EQ(after.values().at(key), value) << key;
        }
}

TEST(CommandLine, SigtermEndsARunInOrderAndSavesThePreferences) {
    TempDir dir;
    std::string data = (dir / "data").string(), log = (dir / "log.txt").string();
    // The child must still be running when the signal is sent, so the test starts it directly and
    // keeps its process id.
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // No --frames is given, so the run is not limited to a number of frames and waits for the
        // signal.
        execl(Match3Binary().c_str(), "match3", "--headless", "--data-dir", data.c_str(), "--log", log.c_str(), nullptr);
        // Reached only if execl fails. _exit leaves the copied test process at once, without
        // running its exit handlers, and the 127 then fails the status check below.
        _exit(127);
    }
    // Once the scene is loaded (its first line is in the log) the signal handlers stand. The paced
    // run flushes at most once a second: stop it well before that could have happened.
    for (int i = 0; i < 1000; ++i) {
        // Opens the log anew on each pass, as the file may not exist yet. The 1000 passes of 10 ms
        // wait about 10 s at most, and then the test goes on regardless.
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.find("first-run bootstrap") != std::string::npos) break;
        usleep(10000);
    }
    // Another 0.1 s after the log line, still well short of the one-second flush.
    usleep(100000);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // A process killed by SIGTERM would not count as exited, so this tells an orderly end from a
    // sudden one. WEXITSTATUS has a meaning only once this holds.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // With no periodic flush so far, the default can be on disk only because the shutdown saved
    // it.
    EXPECT_EQ(PreferenceStore(dir / "data" / "prefs.json").GetInt("FLAG_SOUND"), 1);
}

}  // namespace

namespace {

TEST(CommandLine, UnderAVirtualDisplayTheWindowOpensAtHomeAndExitsInOrder) {
    // A machine without the tool skips the test instead of failing it.
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    std::string data = (dir / "data").string(), dump = (dir / "state.json").string();
    // The real X11 driver, not the test binary's offscreen one.
    auto r = RunProgram("/usr/bin/env", {"-u", "SDL_VIDEODRIVER", "/usr/bin/xvfb-run", "-a", Match3Binary(), "--frames",
                                         "120", "--data-dir", data, "--dump-state", dump, "--log",
                                         (dir / "log.txt").string()});
    EXPECT_EQ(r.status, 0) << r.output;
    // No --scene was given, so this also checks the default scene.
    EXPECT_EQ(ReadJson(dump)["scene"], "Home");
    std::ifstream log(dir / "log.txt");
    std::string lines((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(lines.find("first frame shown"), std::string::npos) << lines;
    EXPECT_EQ(PreferenceStore(dir / "data" / "prefs.json").GetInt("FLAG_SOUND"), 1) << "saved at the exit";
}

TEST(CommandLine, WithoutADisplayTheGameSaysHowToRunHeadless) {
    TempDir dir;
    // No display, and SDL left to pick its driver as on a user's machine.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + Match3Binary() + " --frames 5 --data-dir " +
                      (dir / "data").string() + " 2>&1";
    // popen passes on standard output only, which is why the command joins standard error to it;
    // the message would otherwise be missed.
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    // A line longer than 511 characters arrives in several pieces, which the loop joins again in
    // out.
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // pclose returns a wait status, not the exit code itself, so the code has to be taken out with
    // WEXITSTATUS.
    int status = pclose(p);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
}

}  // namespace
