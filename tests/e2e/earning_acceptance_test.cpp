// The game's autoplay against the real match3-server: it signs up, opens reward popups, watches
// their videos and credits the beans; every bean the device earned ends up on the server or in
// the unsent balance, once, also when the server stops in the middle of a run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "account/pending_credit_file.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/relay_proxy.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

struct GameRun {
    nlohmann::json state;
    int popups = 0, videos = 0;  // popups opened, videos watched to the end
    double rewards = 0;          // what those videos earned
    std::string output;
    // The beans the device earned: 0.05 a popup, and a video's reward less the popup's 0.05.
    double Earned() const { return 0.05 * popups + rewards - 0.05 * videos; }
};

class EarningAcceptance : public ::testing::Test {
protected:
    void PointAt(unsigned short port) {
        std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/config/development.json");
        nlohmann::json cfg = nlohmann::json::parse(in);
        cfg["backend"]["development"]["baseUrl"] = "http://127.0.0.1:" + std::to_string(port) + "/api/";
        std::ofstream(config) << cfg.dump();
    }
    GameRun Play(int games, int seed) {
        std::string log = (dir / ("log" + std::to_string(seed) + ".txt")).string();
        std::string dump = (dir / "state.json").string();
        auto r = RunProgram(Match3Binary(), {"--headless", "--scene", "Match3", "--autoplay", "--games",
                                             std::to_string(games), "--seed", std::to_string(seed), "--data-dir",
                                             data.string(), "--config", config, "--dump-state", dump, "--log", log});
        GameRun run;
        run.output = r.output;
        EXPECT_EQ(r.status, 0) << r.output;
        std::ifstream in(dump);
        run.state = nlohmann::json::parse(in);
        std::ifstream lines(log);
        std::string text((std::istreambuf_iterator<char>(lines)), {});
        auto count = [&](const std::string& pattern) {
            std::regex re(pattern);
            return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
        };
        run.popups = count("Reward popup: balance");
        std::regex reward("Api: video reward (\\d+)");
        for (std::sregex_iterator it(text.begin(), text.end(), reward), end; it != end; ++it) {
            ++run.videos;
            run.rewards += std::stoi((*it)[1]);
        }
        return run;
    }
    // The account's balance and the sum of its credits, in beans, as the service stored them.
    std::pair<double, double> Stored(const std::string& dbPath, const std::string& id) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        auto one = [&](const char* sql) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            double v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : -1;
            sqlite3_finalize(st);
            return v / 100.0;
        };
        auto result = std::pair{one("SELECT b.balance FROM accounts a JOIN balances b ON b.account_key = a.account_key WHERE a.id = ?"),
                                one("SELECT COALESCE(SUM(l.amount), 0) FROM ledger l JOIN accounts a ON a.account_key = l.account_key "
                                    "WHERE a.id = ? AND l.kind = 'credit'")};
        sqlite3_close(db);
        return result;
    }
    static float Pref(const GameRun& r, const char* key) { return r.state["prefs"][key].get<float>(); }

    TempDir dir;
    std::filesystem::path data = dir / "data";
    std::string config = (dir / "config.json").string();
};

TEST_F(EarningAcceptance, AutoplayEarnsAndCreditsAndTheLocalBalanceIsTheServersPlusTheUnsent) {
    ServerProcess server("sqlite");
    PointAt(server.port());
    GameRun run = Play(3, 8);
    std::string id = run.state["prefs"]["MATCH3_API_USER_ID"];
    ASSERT_EQ(id.size(), 32u) << run.output;
    EXPECT_GT(run.videos, 0) << "the player watched the popups' videos";
    auto [balance, credited] = Stored(server.dbPath(), id);
    EXPECT_GT(balance, 1251.0) << "the sign-up beans and more are on the account";
    EXPECT_EQ(balance, credited);
    float local = Pref(run, "MATCH3_API_DIAMOND_POINT"), unsent = Pref(run, "MATCH3_API_DIAMOND_POINT_SAVED");
    EXPECT_NEAR(local, balance + unsent, 0.01);
    double earned = 1251 + run.Earned();
    EXPECT_NEAR(balance + unsent, earned, 0.05) << run.popups << " popups, " << run.videos << " videos";
    EXPECT_FALSE(Match3::PendingCreditFile(data / "pending_credit.json").Load()) << "no credit waits for its answer";
}

TEST_F(EarningAcceptance, AServerStoppedInTheMiddleOfARunLosesNoBeanAndCreditsNoneTwice) {
    auto server = std::make_unique<ServerProcess>("sqlite");
    RelayProxy relay(server->port());
    // The sign-up passes, the first credit is committed but its answer lost, and from then on the
    // service cannot be reached: the test stops it.
    relay.Script({{RelayProxy::Fate::Pass}, {RelayProxy::Fate::Drop}}, {RelayProxy::Fate::Unreachable});
    PointAt(relay.port());
    auto isCredit = [](const std::string& r) { return r.rfind("POST /api/addpoint", 0) == 0; };
    auto credits = [&] {
        auto all = relay.requests();
        return std::count_if(all.begin(), all.end(), isCredit);
    };
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        for (int i = 0; i < 50000 && credits() < 1; ++i) std::this_thread::sleep_for(std::chrono::microseconds(200));
        server->Kill9();
        stopped = true;
    });
    GameRun first = Play(3, 21);
    stopper.join();
    ASSERT_TRUE(stopped);
    ASSERT_GE(credits(), 1) << first.output;
    std::string id = first.state["prefs"]["MATCH3_API_USER_ID"];
    ASSERT_TRUE(Match3::PendingCreditFile(data / "pending_credit.json").Load()) << "the lost credit's key is kept";
    std::size_t seen = relay.requests().size();

    // The service comes back on the same store; the next run goes on from the same data folder.
    std::string dbPath = server->dbPath();
    server->Restart();
    relay.SetTarget(server->port());
    relay.Script({});
    GameRun second = Play(3, 22);
    // The first credit after the restart repeats the lost one, key and body.
    auto key = [](const std::string& request) {
        std::smatch m;
        return std::regex_search(request, m, std::regex("Idempotency-Key: ([0-9a-f]+)")) ? m[1].str() : "";
    };
    auto all = relay.requests();
    std::vector<std::string> creditRequests;
    std::copy_if(all.begin(), all.end(), std::back_inserter(creditRequests), isCredit);
    auto after = std::find_if(all.begin() + static_cast<long>(seen), all.end(), isCredit);
    ASSERT_NE(after, all.end());
    EXPECT_EQ(key(*after), key(creditRequests[0]));
    EXPECT_EQ(after->substr(after->find("\r\n\r\n")), creditRequests[0].substr(creditRequests[0].find("\r\n\r\n")));
    auto [balance, credited] = Stored(dbPath, id);
    EXPECT_EQ(balance, credited);
    float local = Pref(second, "MATCH3_API_DIAMOND_POINT"), unsent = Pref(second, "MATCH3_API_DIAMOND_POINT_SAVED");
    EXPECT_NEAR(local, balance + unsent, 0.01);
    double earned = 1251 + first.Earned() + second.Earned();
    EXPECT_NEAR(balance + unsent, earned, 0.05) << "nothing lost, nothing twice: " << first.videos << " + "
                                                << second.videos << " videos";
    EXPECT_FALSE(Match3::PendingCreditFile(data / "pending_credit.json").Load()) << "the lost credit was settled";
}

}  // namespace
