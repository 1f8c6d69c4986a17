// Every example command of the README, run as a new user would run it, in a sandbox folder that
// links to the repository's tools and build (so pictures and databases land there), with a home
// and data folder of its own. A command the README gains or loses without a test here fails the
// first test: the README cannot drift from the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/server_fixture.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = MATCH3_SOURCE_DIR;
const fs::path kBuild = fs::path(MATCH3_BINARY).parent_path();

// The README's code blocks, each as its lines without their comments. A block fenced with the
// name of another language (```nginx) is a file's text, not commands, and is left out.
std::vector<std::vector<std::string>> ReadmeBlocks() {
    std::ifstream in(kSource / "README.md");
    std::vector<std::vector<std::string>> out;
    bool inBlock = false, other = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock;
            other = inBlock && line.size() > 3 && line.substr(3) != "sh";
            if (inBlock && !other) out.emplace_back();
            continue;
        }
        if (!inBlock || other) continue;
        if (auto hash = line.find(" #"); hash != std::string::npos) line.erase(hash);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) out.back().push_back(line);
    }
    return out;
}

// A block of headless script lines (for --script) rather than of shell commands.
bool IsScript(const std::vector<std::string>& block) {
    static const std::set<std::string> words = {"click", "wait", "type", "swipe", "drag", "expect-active",
                                                "expect-text", "screenshot", "dump", "key"};
    return !block.empty() && std::all_of(block.begin(), block.end(), [](const std::string& line) {
        return words.count(line.substr(0, line.find(' ')));
    });
}

std::vector<std::string> ReadmeCommands() {
    std::vector<std::string> out;
    for (const auto& block : ReadmeBlocks())
        if (!IsScript(block)) out.insert(out.end(), block.begin(), block.end());
    return out;
}

// What the tests below run; each entry is a README line, character for character.
const char* const kPlay = "tools/play.sh";
const char* const kTest = "tools/test.sh";
const char* const kWeb = "tools/web.sh";
const char* const kPlayBoard = "tools/play.sh --scene Match3";
const char* const kAutoplay = "tools/play.sh --headless --autoplay --games 3";
const char* const kScreenshot = "tools/play.sh --headless --autoplay --frames 2400 --screenshot board.png";
const char* const kHelp = "build/match3 --help";
const char* const kServe = "build/match3-server serve --listen 127.0.0.1:8765 --db sqlite:server.db";
const char* const kPending = "build/match3-server admin pending --db sqlite:server.db";
const char* const kPay = "build/match3-server admin pay TX1234ABCD --sender 01999999999 --db sqlite:server.db";
const char* const kReject = "build/match3-server admin reject TX1234ABCD --db sqlite:server.db";
const char* const kBench = "tools/build.sh --target match3_bench && build/match3_bench";
const char* const kServerBench = "bench/server_bench.sh 10";

TEST(Readme, EveryExampleCommandHasATest) {
    std::set<std::string> tested = {kPlay, kTest, kWeb, kPlayBoard, kAutoplay, kScreenshot, kHelp,
                                    kServe, kPending, kPay, kReject, kBench, kServerBench};
    std::vector<std::string> commands = ReadmeCommands();
    ASSERT_FALSE(commands.empty());
    for (const std::string& c : commands) EXPECT_TRUE(tested.count(c)) << "a README command without a test: " << c;
    for (const std::string& t : tested)
        EXPECT_NE(std::find(commands.begin(), commands.end(), t), commands.end()) << "no longer in the README: " << t;
}

// A folder that looks like the repository to the README's commands, and a home of its own.
class Sandbox {
public:
    Sandbox() {
        for (const char* d : {"tools", "bench", "config"}) fs::create_directory_symlink(kSource / d, root() / d);
        fs::create_directory_symlink(kBuild, root() / "build");
        for (const char* d : {"home", "xdg", "tmp"}) fs::create_directories(dir_ / d);
    }
    fs::path root() const { return dir_.path(); }
    fs::path home() const { return dir_ / "home"; }
    fs::path xdg() const { return dir_ / "xdg"; }
    fs::path tmp() const { return dir_ / "tmp"; }
    // `cd root && command` in bash, with this sandbox's home, data and temp folders.
    std::string Shell(const std::string& command) const {
        return "cd '" + root().string() + "' && export HOME='" + home().string() + "' XDG_DATA_HOME='" +
               xdg().string() + "' TMPDIR='" + tmp().string() + "' && " + command;
    }
    ProgramResult Run(const std::string& command) const { return RunProgram("/bin/bash", {"-c", Shell(command)}); }
    static bool Empty(const fs::path& p) { return fs::is_directory(p) && fs::is_empty(p); }

private:
    TempDir dir_;
};

// Starts a command in a process group of its own (as a terminal would), for commands that run
// until they are stopped.
class Background {
public:
    Background(const Sandbox& box, const std::string& command, const fs::path& output) {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            execl("/bin/bash", "bash", "-c", box.Shell(command).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(pid_, pid_);
    }
    ~Background() {
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    /// Sends the signal to the whole group (as Ctrl+C does) and returns the exit status.
    int Stop(int signal) {
        kill(-pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
};

bool WaitFor(const std::function<bool()>& ready, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ready();
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(Readme, PlayOpensTheGameInAWindowAtHomeOrOnTheBoardAndEndsInOrderOnASignal) {
    for (const char* command : {kPlay, kPlayBoard}) {
        SCOPED_TRACE(command);
        Sandbox box;
        fs::path prefs = box.xdg() / "match3" / "prefs.json";
        Background game(box, command, box.root() / "out.txt");
        // The first-run defaults reach the store's file about a second into the game.
        ASSERT_TRUE(WaitFor([&] { return fs::exists(prefs); }, 60)) << ReadAll(box.root() / "out.txt");
        EXPECT_EQ(game.Stop(SIGTERM), 0) << ReadAll(box.root() / "out.txt");
        EXPECT_EQ(nlohmann::json::parse(ReadAll(prefs))["values"]["FLAG_GLOBAL_SETTINGS_FINISHED"]["int"], 1)
            << ReadAll(prefs);
    }
}

TEST(Readme, TheTestAndWebCommandsAreScriptsBashReads) {
    // The test command runs this test, and runs the web command's build (tests/web/run.sh) and
    // the page it serves in Chromium; here both are only read.
    Sandbox box;
    for (const char* command : {kTest, kWeb}) {
        auto r = box.Run(std::string("bash -n ") + command);
        EXPECT_EQ(r.status, 0) << command << ": " << r.output;
        EXPECT_EQ(access((kSource / command).c_str(), X_OK), 0) << command;
    }
}

TEST(Readme, HeadlessAutoplayEndsByItselfAndLeavesTheDataFolderAlone) {
    Sandbox box;
    auto r = box.Run(kAutoplay);
    ASSERT_EQ(r.status, 0) << r.output;
    std::regex game(R"(game (\d): score \d+, moves \d+)");
    int games = static_cast<int>(std::distance(std::sregex_iterator(r.output.begin(), r.output.end(), game),
                                               std::sregex_iterator()));
    EXPECT_EQ(games, 3) << r.output;
    EXPECT_TRUE(Sandbox::Empty(box.xdg())) << "the player's data folder is untouched";
    EXPECT_TRUE(Sandbox::Empty(box.home()));
    EXPECT_TRUE(Sandbox::Empty(box.tmp())) << "the throw-away folder is gone";
}

TEST(Readme, TheScreenshotShowsAGameInPlayNotTheLoginPanel) {
    Sandbox box;
    auto r = box.Run(kScreenshot);
    ASSERT_EQ(r.status, 0) << r.output;
    fs::path png = box.root() / "board.png";
    ASSERT_TRUE(fs::exists(png)) << r.output;
    SDL_Surface* s = LoadArgbPng(png.string());
    ASSERT_NE(s, nullptr);
    // The login panel's "Log in" button is a wide blue bar right of the middle, 175 units under
    // the centre; on the board that spot holds cells and jewels, smaller than the band tested.
    auto share = [&](SDL_Rect r, auto test) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
                n += test(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
            }
        return static_cast<double>(n) / (r.w * r.h);
    };
    auto loginBlue = [](int r, int g, int b) { return r < 110 && g > 90 && g < 170 && b > 180; };
    double blue = share({s->w / 2 + 45, s->h / 2 + 165, 120, 20}, loginBlue);
    SDL_FreeSurface(s);
    EXPECT_LT(blue, 0.5) << "the login panel covers the board";
    EXPECT_TRUE(Sandbox::Empty(box.xdg()));
}

TEST(Readme, HelpListsEveryOption) {
    Sandbox box;
    auto r = box.Run(kHelp);
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--data-dir", "--scene", "--headless", "--autoplay", "--games", "--screenshot"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

// The service commands run in the sandbox folder (server.db lands there). The port and the
// transaction id are the two values a reader fills in: a free port, and a real redemption.
TEST(Readme, TheServiceAndItsAdminToolsRunAsShown) {
    Sandbox box;
    std::string serve = std::regex_replace(kServe, std::regex("127\\.0\\.0\\.1:8765"), "127.0.0.1:0");
    fs::path log = box.root() / "server.txt";
    Background server(box, serve, log);
    std::smatch m;
    std::string text;
    ASSERT_TRUE(WaitFor([&] {
        text = ReadAll(log);
        return std::regex_search(text, m, std::regex(R"(listening on 127\.0\.0\.1:(\d+))"));
    }, 30)) << text;
    auto port = static_cast<unsigned short>(std::stoi(m[1]));
    EXPECT_TRUE(fs::exists(box.root() / "server.db"));

    // A player with two redemptions: one to pay, one to turn down.
    TestClient client(port);
    auto [id, user] = NewAccount(client, "README01");
    auto params = [&, id = id, user = user](nlohmann::json extra) {
        nlohmann::json j = {{"id", id}, {"username", user}, {"point", 0}, {"email", ""},
                            {"paymentMethod", ""}, {"paymentAccount", ""}, {"appVersion", "1.0.0"}};
        j.update(extra);
        return j;
    };
    client.Post("user/updatepaymentoptions", params({{"paymentMethod", "bkash"}, {"paymentAccount", "01712345678"}}));
    auto redeem = [&] {
        for (int i = 0; i < 4; ++i) client.Post("addpoint", params({{"point", 1250}}));
        auto r = client.Post("redeem", params({{"point", 5000}}));
        EXPECT_EQ(r.json()["status"], "success") << r.body;
        auto list = client.Post("user/transactions", params(nlohmann::json::object())).json();
        return list["data"][0]["transaction_id_public"].get<std::string>();
    };
    std::string first = redeem();

    auto pending = box.Run(kPending);
    EXPECT_EQ(pending.status, 0) << pending.output;
    EXPECT_NE(pending.output.find(first), std::string::npos) << pending.output;
    auto reject = box.Run(std::regex_replace(kReject, std::regex("TX1234ABCD"), first));
    EXPECT_EQ(reject.status, 0) << reject.output;

    std::string second = redeem();  // the turned-down beans came back, and four more credits
    ASSERT_NE(second, first);
    auto pay = box.Run(std::regex_replace(kPay, std::regex("TX1234ABCD"), second));
    EXPECT_EQ(pay.status, 0) << pay.output;
    auto after = client.Post("user/transactions", params(nlohmann::json::object())).json();
    std::map<std::string, std::string> status;
    for (auto& t : after["data"]) status[t["transaction_id_public"]] = t["payment_status"];
    EXPECT_EQ(status[first], "not_eligible");
    EXPECT_EQ(status[second], "paid");
    EXPECT_EQ(box.Run(kPending).output.find(second), std::string::npos) << "nothing left to pay";
}

TEST(Readme, TheExampleScriptRunsToItsEnd) {
    // The README gives the script and, beside it, the command that runs it; the data folder is
    // the sandbox's own instead of /tmp/d.
    std::vector<std::string> script;
    for (const auto& block : ReadmeBlocks())
        if (IsScript(block)) script = block;
    ASSERT_FALSE(script.empty()) << "the README shows a script";
    const std::string readme = ReadAll(kSource / "README.md");
    const std::string run = "build/match3 --script s.txt --data-dir /tmp/d";
    ASSERT_NE(readme.find("`" + run + "`"), std::string::npos);
    Sandbox box;
    {
        std::ofstream out(box.root() / "s.txt");
        for (const std::string& line : script) out << line << "\n";
    }
    auto r = box.Run(std::regex_replace(run, std::regex("/tmp/d"), (box.root() / "d").string()));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(box.root() / "board.png"));
    auto state = nlohmann::json::parse(ReadAll(box.root() / "state.json"));
    EXPECT_EQ(state["scene"], "Match3");
}

TEST(Readme, TheBenchmarksRun) {
    Sandbox box;
    auto r = box.Run(kBench);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("BM_MatchAvailable"), std::string::npos) << r.output;
    // The service's load run, with one second per measurement instead of ten: the machine is shared.
    auto load = box.Run(std::regex_replace(kServerBench, std::regex(" 10$"), " 1"));
    EXPECT_EQ(load.status, 0) << load.output;
    EXPECT_NE(load.output.find("req/s"), std::string::npos) << load.output;
}

}  // namespace
