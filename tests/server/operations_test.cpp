// The service as an operator runs it: readiness, metrics in the Prometheus text format, request
// ids in answers and access lines, an orderly stop on SIGTERM, and the admin tools' refusals,
// payout sheets and online backup.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "server/pg_store.hpp"
#include "tests/server/service_case.hpp"

namespace {

using json = nlohmann::json;

// A small reader of the Prometheus text format (0.0.4): every line is a comment (# HELP / # TYPE
// NAME ...), or NAME{LABEL="VALUE",...} NUMBER. Fails the test on any other line; the samples by
// their full name with labels, e.g. match3_requests_total{route="addpoint",status="200"}.
std::map<std::string, double> ParsePrometheus(const std::string& text) {
    // Group 1 tells HELP from TYPE and group 2 is the metric's name. A space must follow the name,
    // so a bare "# TYPE name" is no comment line and is reported as a bad sample.
    static const std::regex comment(R"(# (HELP|TYPE) ([a-zA-Z_:][a-zA-Z0-9_:]*) .*)");
    // Group 2 is the whole label block with its braces, empty when there is none. A label value
    // may hold no quote, backslash or line break, and nothing may follow the number, so escaped
    // values and timestamps fail the test.
    static const std::regex sample(
        R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="[^"\\\n]*"(,[a-zA-Z_][a-zA-Z0-9_]*="[^"\\\n]*")*)?\})? ([-+]?([0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?|\+Inf|-Inf|NaN)))");
    static const std::set<std::string> types = {"counter", "gauge", "histogram", "summary", "untyped"};
    std::map<std::string, double> out;
    std::set<std::string> typed;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (line.empty()) continue;
        if (std::regex_match(line, m, comment)) {
            if (m[1] == "TYPE") {
                EXPECT_TRUE(typed.insert(m[2]).second) << "a second TYPE line for " << m[2];
                // The type is the last word: "# TYPE match3_store_up gauge" gives "gauge".
                EXPECT_TRUE(types.count(line.substr(line.rfind(' ') + 1))) << line;
            }
            continue;
        }
        if (!std::regex_match(line, m, sample)) {
            ADD_FAILURE() << "not a sample line: '" << line << "'";
            continue;
        }
        std::string name = m[1].str();
        // A histogram has one TYPE line under its base name while its samples carry suffixes:
        // match3_request_duration_seconds_bucket is looked up as match3_request_duration_seconds.
        // The full name is tried as well, for a plain metric that happens to end in such a suffix.
        std::string family = std::regex_replace(name, std::regex("_(bucket|sum|count)$"), "");
        EXPECT_TRUE(typed.count(name) || typed.count(family)) << name << " comes before its TYPE line";
        // The labels stay as they were written, so a lookup must give them in the same order as
        // the service prints them.
        std::string key = name + m[2].str();
        EXPECT_FALSE(out.count(key)) << "repeated sample " << key;
        out[key] = m[6] == "+Inf" ? INFINITY : std::stod(m[6]);
    }
    return out;
}

// The store under test is the parameter: GetParam() is "sqlite" in one run, and the same bodies
// run again for the other store.
class Operations : public ServiceCase {};

TEST_P(Operations, MetricsParseAndCountTheRequestsSentReadinessFollowsTheStore) {
    // The largest credit below is 5000, exactly the cap per request, and the account's total of
    // 5008.75 stays far under the day's cap.
    Start(R"({"creditCapPerDay": 100000, "creditCapPerRequest": 5000})");
    auto account = NewAccount(*client, "METRICS01");
    const int credits = 7;
    for (int i = 0; i < credits; ++i) ASSERT_EQ(client->Post("addpoint", Params(account, {{"point", 1.25}})).status, 200);
    // A keyed credit sent twice is one credit: the replay is a request, not a credit.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(client->Post("addpoint", Params(account, {{"point", 5000}}), {{"Idempotency-Key", "metrics-key-1"}}).status, 200);
    client->Post("user/updatepaymentoptions", Params(account, {{"paymentMethod", "bkash"}, {"paymentAccount", "01787654321"}}));
    // By now the balance is 7 * 1.25 + 5000 = 5008.75, enough for this redemption.
    ASSERT_EQ(client->Post("redeem", Params(account, {{"point", 5000}})).status, 200);
    // A path the service doesn't know is counted under the route "unknown", not under its own
    // name, so made-up paths add no new label values.
    client->Post("nosuchthing", Params(account));
    for (int i = 0; i < 3; ++i) client->Health();

    // Readiness is asked once, before the metrics are read, which is why its counter must be
    // exactly 1 below.
    auto ready = client->Get("/readyz");
    EXPECT_EQ(ready.status, 200);
    EXPECT_EQ(ready.body, "ready\n");

    auto reply = client->Get("/metrics");
    ASSERT_EQ(reply.status, 200);
    EXPECT_NE(reply.headers["content-type"].find("text/plain; version=0.0.4"), std::string::npos);
    auto m = ParsePrometheus(reply.body);
    EXPECT_EQ(m[R"(match3_requests_total{route="user/register",status="200"})"], 1);
    // Nine requests: seven plain credits and the keyed one sent twice.
    EXPECT_EQ(m[R"(match3_requests_total{route="addpoint",status="200"})"], credits + 2);
    EXPECT_EQ(m[R"(match3_requests_total{route="redeem",status="200"})"], 1);
    EXPECT_EQ(m[R"(match3_requests_total{route="unknown",status="404"})"], 1);
    EXPECT_EQ(m[R"(match3_requests_total{route="healthz",status="200"})"], 3);
    EXPECT_EQ(m[R"(match3_requests_total{route="readyz",status="200"})"], 1);
    if (GetParam() == "sqlite") {  // PostgreSQL answers a replay from the same function as a credit
        // Eight credits, one less than the requests, because the replay adds nothing; the beans
        // likewise come to 5008.75 and not 10008.75.
        EXPECT_EQ(m["match3_credits_total"], credits + 1);
        EXPECT_DOUBLE_EQ(m["match3_beans_credited_total"], credits * 1.25 + 5000);
    }
    EXPECT_EQ(m[R"(match3_redemptions{state="pending"})"], 1);
    EXPECT_EQ(m[R"(match3_redemptions{state="paid"})"], 0);
    EXPECT_EQ(m["match3_store_up"], 1);
    EXPECT_EQ(m["match3_store_errors_total"], 0);
    EXPECT_GE(m["match3_connections"], 1);
    // The depth can vary, so only its presence is checked. count() is used because operator[]
    // would add a missing sample as 0.
    EXPECT_EQ(m.count("match3_store_queue_depth"), 1u);
    // The histogram: cumulative buckets, +Inf equal to the count.
    double previous = 0;
    for (const char* le : {"0.0005", "0.001", "0.0025", "0.005", "0.01", "0.025", "0.05", "0.1", "0.25", "0.5", "1", "2.5", "+Inf"}) {
        // The bounds must match the service's label text exactly and be listed in rising order. A
        // bucket missing from the answer reads as 0 and fails the comparison once a lower one has
        // counted something.
        double n = m[std::string(R"(match3_request_duration_seconds_bucket{route="addpoint",le=")") + le + "\"}"];
        EXPECT_GE(n, previous) << le;
        previous = n;
    }
    // After the loop this is the +Inf bucket, which takes in every addpoint request: 7 + 2 = 9.
    EXPECT_EQ(previous, credits + 2);
    EXPECT_EQ(m[R"(match3_request_duration_seconds_count{route="addpoint"})"], credits + 2);
}

TEST_P(Operations, EveryAnswerCarriesARequestIdThatItsAccessLineNames) {
    Start();
    auto a = client->Get("/healthz"), b = client->Get("/healthz");
    ASSERT_EQ(a.headers["x-request-id"].size(), 16u) << a.headers["x-request-id"];
    EXPECT_NE(a.headers["x-request-id"], b.headers["x-request-id"]);
    // A proxy's plain id is kept; one that could break a log line is replaced.
    EXPECT_EQ(client->Get("/healthz", {{"X-Request-Id", "edge-42.a_b"}}).headers["x-request-id"], "edge-42.a_b");
    // The id sent would close the JSON string and add a second route field. It is 18 characters
    // long, so an answer of 16 shows that it was neither kept nor merely cleaned of its quotes.
    EXPECT_EQ(client->Get("/healthz", {{"X-Request-Id", "x\",\"route\":\"forged"}}).headers["x-request-id"].size(), 16u);
    auto credit = client->Post("user/register", json{{"username", "REQID0001"}, {"password", "PASSWORD1"}, {"method", "quick"}});
    std::string id = credit.headers["x-request-id"];
    // Three writing intervals, so that the registration's line has reached the log before it is
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the log is written ten times a second
    std::istringstream log(server->Log());
    bool found = false;
    for (std::string line; std::getline(log, line);) {
        // The log also carries plain text; only lines that begin as a JSON object are taken for
        // access lines.
        if (line.empty() || line[0] != '{') continue;
        // With exceptions off, a broken line comes back as a discarded value, so the assertion can
        // print it.
        json j = json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        for (const char* key : {"time", "id", "route", "status", "code", "ms"}) EXPECT_TRUE(j.contains(key)) << line;
        if (j["id"] == id) {
            found = true;
            EXPECT_EQ(j["route"], "user/register");
            EXPECT_EQ(j["status"], 200);
        }
    }
    // Without this check a log that lacks the registration's line would pass, as the comparisons
    // in the loop would never run.
    EXPECT_TRUE(found) << server->Log();
}

TEST_P(Operations, SigtermUnder32CreditingClientsExitsZeroAndLosesNoAnsweredCredit) {
    // All 32 accounts register from one address, and each client sends credits without a pause, so
    // neither the registration limit nor the day's cap may get in the way.
    Start(R"({"creditCapPerDay": 1000000, "shutdownSeconds": 20, "registrationsPerAddressPerHour": 0})");
    constexpr int kClients = 32;
    std::vector<std::pair<std::string, std::string>> accounts;
    for (int i = 0; i < kClients; ++i) accounts.push_back(NewAccount(*client, "STOPPED" + std::to_string(100 + i)));
    // Each thread writes only its own element, and the test reads them after the joins, so no lock
    // is needed.
    std::vector<long long> answered(kClients, 0);
    std::atomic<int> running{0};
    std::vector<std::thread> load;
    for (int t = 0; t < kClients; ++t)
        load.emplace_back([&, t] {
            // Each client has its own connection and sends one request at a time, so a stop can
            // leave at most one of its credits unanswered. The 30 seconds exceed the 20 of
            // shutdownSeconds, leaving room for answers given during the stop.
            TestClient c(server->port(), std::chrono::seconds(30));
            ++running;
            for (int n = 0;; ++n) {
                // The key is new for each request, such as "stop-3-17", so no credit is taken for
                // a replay of another.
                auto r = c.Post("addpoint", Params(accounts[t], {{"point", 1}}),
                                {{"Idempotency-Key", "stop-" + std::to_string(t) + "-" + std::to_string(n)}});
                if (r.status == 200) ++answered[t];
                if (r.status == 0) break;  // closed after the last answer, and no new connection taken
            }
        });
    while (running < kClients) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The clients loop until they get no answer, so the server must be stopped before they are
    // joined; the other way round the joins would never return.
    int status = server->Terminate();
    for (auto& t : load) t.join();
    EXPECT_EQ(status, 0) << server->Log();
    EXPECT_NE(server->Log().find("finishing the requests in flight"), std::string::npos) << server->Log();
    long long total = 0;
    for (int t = 0; t < kClients; ++t) {
        auto [balance, ledger] = BalanceAndLedger(accounts[t].first);
        // Balances are in hundredths of a bean. A client with 40 answers must have between 4000
        // and 4100: the last credit may have been stored although its answer never arrived.
        EXPECT_GE(balance, answered[t] * 100) << "client " << t << ": an answered credit is missing";
        EXPECT_LE(balance, (answered[t] + 1) * 100) << "client " << t << ": at most its one unanswered request";
        EXPECT_EQ(ledger, balance);
        total += answered[t];
    }
    // With no credits at all the bounds above would hold trivially, so more than one answer per
    // client on average is required.
    EXPECT_GT(total, kClients) << "the load ran";
}

// Readiness follows the store: a PostgreSQL database that takes no connections (and whose
// connections were ended) makes /readyz 503 while /healthz still answers; allowed again, ready.
TEST(Readiness, ReadyzAnswersOnlyWhileTheDatabaseAnswers) {
    if (!ServerProcess::PostgresAvailable()) GTEST_SKIP() << "set MATCH3_TEST_POSTGRES_URL (tools/test.sh does)";
    ServerProcess server("postgresql");
    TestClient client(server.port());
    ASSERT_EQ(client.Get("/readyz").status, 200);
    std::string name = server.dbUrl().substr(server.dbUrl().rfind('/') + 1);
    // The admin session uses the "postgres" database, because the service's own is about to refuse
    // connections and have its sessions ended.
    Server::PgDb admin(std::string(std::getenv("MATCH3_TEST_POSTGRES_URL")) + "/postgres", 10000, 60000);
    // New connections are barred first; otherwise the service could reconnect between the two
    // statements. The name is joined into the text because an identifier can't be a bound
    // parameter.
    admin.Exec("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false");
    // Barring new connections leaves the open ones alone, so those are ended here.
    admin.Query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'");
    auto down = client.Get("/readyz");
    EXPECT_EQ(down.status, 503) << down.body;
    EXPECT_EQ(client.Health().status, 200) << "alive, not ready";
    auto metrics = client.Get("/metrics");
    EXPECT_EQ(ParsePrometheus(metrics.body)["match3_store_up"], 0) << metrics.body;
    admin.Exec("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true");
    // There is no wait or second try: the first request after the database opens must already find
    // it.
    EXPECT_EQ(client.Get("/readyz").status, 200) << "ready again without a restart";
}

// Every command and sub-command has its help; the program its version; a bad argument is named.
TEST(ServerCommandLine, HelpForEveryCommandVersionAndNamedErrors) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--help"}, {"serve", "--help"}, {"admin", "--help"}, {"admin", "pending", "--help"},
             {"admin", "pay", "--help"}, {"admin", "reject", "--help"}, {"admin", "backup", "--help"}}) {
        std::string out;
        EXPECT_EQ(RunServerCommand(args, out), 0) << args[0];
        EXPECT_NE(out.find("Usage: match3-server"), std::string::npos) << out;
    }
    std::string out;
    EXPECT_EQ(RunServerCommand({"admin", "pending", "--help"}, out), 0);
    EXPECT_NE(out.find("--csv"), std::string::npos) << out;
    EXPECT_EQ(RunServerCommand({"--version"}, out), 0);
    // Only the major version is fixed, so a new minor version doesn't break the test.
    EXPECT_NE(out.find("match3-server 1."), std::string::npos) << out;
    // Each case holds arguments with one mistake and the text the message must contain. The listen
    // address in the serve cases is valid, so that the option named is the only thing to complain
    // about.
    struct Case {
        std::vector<std::string> args;
        std::string named;
    } cases[] = {{{}, "subcommand"},
                 {{"serve"}, "--listen"},
                 {{"serve", "--listen", "127.0.0.1:0", "--threads", "0"}, "--threads"},
                 {{"serve", "--listen", "127.0.0.1:0", "--colour"}, "--colour"},
                 {{"admin"}, "subcommand"},
                 {{"admin", "pay", "TX1"}, "--sender"},
                 {{"admin", "frobnicate"}, "frobnicate"}};
    for (const auto& c : cases) {
        // Exit code 2 means a wrong command line; a correct command that can't be carried out
        // gives 1, as for the missing database further down.
        EXPECT_EQ(RunServerCommand(c.args, out), 2) << c.named;
        EXPECT_NE(out.find(c.named), std::string::npos) << out;
    }
}

SERVICE_SUITE(Operations);

// The admin tools on the file of a running service.
class AdminTools : public ::testing::Test {
protected:
    // Leaves three accounts with one pending redemption of 5000 beans each, which the counts in
    // the tests below rely on. A failed assertion here keeps the test body from running.
    void SetUp() override {
        server = std::make_unique<ServerProcess>("sqlite", R"({"creditCapPerDay": 100000, "creditCapPerRequest": 5000})");
        TestClient c(server->port());
        // Names and payout numbers as a player may choose them: a comma, a quote, a formula.
        for (const char* name : {"=cmd|calc", "plain,comma", "quote\"dd"}) {
            auto account = NewAccount(c, name);
            json p = {{"id", account.first}, {"username", account.second}, {"point", 5000}, {"email", ""},
                      {"paymentMethod", "bkash"}, {"paymentAccount", "01787654321"}, {"appVersion", "1.0.0"}};
            c.Post("user/updatepaymentoptions", p);
            c.Post("addpoint", p);
            ASSERT_EQ(c.Post("redeem", p).status, 200) << name;
        }
    }
    std::vector<std::string> Admin(std::vector<std::string> args, int& status) {
        // The options go after the sub-command and its own arguments, and point the tool at the
        // running service's database and configuration.
        args.insert(args.end(), {"--db", server->dbUrl(), "--config", server->configPath()});
        std::string out;
        status = RunServerCommand(args, out);
        std::vector<std::string> lines;
        std::istringstream in(out);
        // Only the line feed is removed, so CSV lines keep their carriage return, and the final
        // line feed adds no empty line.
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::unique_ptr<ServerProcess> server;
};

TEST_F(AdminTools, PendingAsJsonAndCsvHoldEveryRedemptionSafeForASpreadsheet) {
    int status = 0;
    std::string out;
    std::vector<std::string> args = {"admin", "pending", "--json", "--db", server->dbUrl(), "--config", server->configPath()};
    ASSERT_EQ(RunServerCommand(args, out), 0) << out;
    json list = json::parse(out);
    ASSERT_EQ(list.size(), 3u) << out;
    // A set, so the test doesn't depend on the order in which redemptions are listed.
    std::set<std::string> users;
    for (auto& r : list) {
        users.insert(r["user"].get<std::string>());
        EXPECT_EQ(r["beans"], 5000);
        // 5000 beans pay 20 taka, or 250 beans to the taka.
        EXPECT_EQ(r["taka"], 20);
        EXPECT_EQ(r["payoutNumber"], "01787654321");
        EXPECT_EQ(r["transaction"].get<std::string>().size() > 0, true);
    }
    EXPECT_EQ(users, (std::set<std::string>{"=cmd|calc", "plain,comma", "quote\"dd"}));

    auto csv = Admin({"admin", "pending", "--csv"}, status);
    ASSERT_EQ(status, 0);
    // The header and three rows.
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_EQ(csv[0], "transaction,user,beans,taka,payout_number\r");
    // Joined so that the rows may come in any order; the carriage return kept in each still marks
    // where it ends.
    std::string rows = csv[1] + csv[2] + csv[3];
    // The apostrophe in front makes a spreadsheet take the name as text instead of running it as a
    // formula.
    EXPECT_NE(rows.find(",'=cmd|calc,5000,20,01787654321\r"), std::string::npos) << rows;
    EXPECT_NE(rows.find(",\"plain,comma\",5000,20,"), std::string::npos) << rows;
    // A quote inside a quoted field is doubled, so quote"dd becomes "quote""dd".
    EXPECT_NE(rows.find(",\"quote\"\"dd\",5000,20,"), std::string::npos) << rows;
    Admin({"admin", "pending", "--json", "--csv"}, status);
    EXPECT_EQ(status, 2) << "one format at a time";
}

TEST_F(AdminTools, AMissingDatabaseIsRefusedAndNotCreated) {
    TempDir dir;
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"admin", "pending"}, {"admin", "pay", "TX1", "--sender", "01999999999"}, {"admin", "reject", "TX1"},
             {"admin", "backup", (dir / "copy.db").string()}}) {
        std::string missing = (dir / "typo.db").string(), out;
        args.insert(args.end(), {"--db", "sqlite:" + missing, "--config", server->configPath()});
        EXPECT_EQ(RunServerCommand(args, out), 1) << args[1];
        EXPECT_NE(out.find("typo.db does not exist"), std::string::npos) << out;
        // SQLite creates a missing file on opening unless told otherwise, so a mistyped path could
        // leave an empty database behind.
        EXPECT_FALSE(std::filesystem::exists(missing)) << args[1];
        EXPECT_FALSE(std::filesystem::exists(dir / "copy.db"));
    }
}

TEST_F(AdminTools, BackupWhileTheServiceWritesIsACompleteConsistentCopy) {
    TempDir dir;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        TestClient c(server->port());
        auto account = NewAccount(c, "BACKUP001");
        json p = {{"id", account.first}, {"username", account.second}, {"point", 1}, {"email", ""},
                  {"paymentMethod", ""}, {"paymentAccount", ""}, {"appVersion", "1.0.0"}};
        while (!stop) c.Post("addpoint", p);
    });
    // Gives the writer time to register its account, which the count of four below includes, and
    // to have credits under way when the backup starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    std::string copy = (dir / "copy.db").string();
    auto out = Admin({"admin", "backup", copy}, status);
    stop = true;
    // The writer is joined before the first assertion: a failed ASSERT returns from the test, and
    // destroying a thread not yet joined ends the whole program.
    writer.join();
    ASSERT_EQ(status, 0) << (out.empty() ? "" : out[0]);
    Admin({"admin", "backup", copy}, status);
    EXPECT_EQ(status, 1) << "an existing file is never overwritten";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Gives the first column of the first row as text, or "" when there is no row. SQLite turns
    // numbers into text, hence "4" and "0" below, and the string is copied before finalizing frees
    // the column.
    auto one = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        std::string v = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
        sqlite3_finalize(st);
        return v;
    };
    EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
    // The three accounts from SetUp and the writer's.
    EXPECT_EQ(one("SELECT COUNT(*) FROM accounts"), "4");
    // One snapshot: every balance equals its ledger, however many credits were in flight.
    EXPECT_EQ(one("SELECT COUNT(*) FROM balances b WHERE b.balance != (SELECT COALESCE(SUM(amount), 0) FROM ledger l "
                  "WHERE l.account_key = b.account_key)"),
              "0");
    sqlite3_close(db);
    // The service opens the copy as its own.
    std::string pending;
    EXPECT_EQ(RunServerCommand({"admin", "pending", "--db", "sqlite:" + copy, "--config", server->configPath()}, pending), 0)
        << pending;
}

}  // namespace
