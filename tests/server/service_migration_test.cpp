// A database written by the first schema opens in place: every balance, ledger sum, redemption
// and replay key survives, and the answers are the same bytes as that version's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "server/schema.hpp"
#include "server/sqlite_db.hpp"
#include "tests/server/service_case.hpp"

namespace {

using json = nlohmann::json;

// The fixtures are found from the source directory given at compile time, so the tests do not
// depend on the directory they are run from.
const std::string kData = std::string(MATCH3_SOURCE_DIR) + "/tests/server/data/";

// Both readers fill the maps under the public ids, so snapshots of two different layouts compare
// with a plain ==, whatever order the rows came in. Balances and sums are in hundredths of a bean.
// An account without ledger rows has no entry in ledgerSums.
struct Snapshot {
    std::map<std::string, long long> balances, ledgerSums;
    std::map<std::string, std::string> redemptions;  // public id -> status, points, sender
};

// Reads the first layout, where the ledger names its account by the text id. The connection is
// local and closes on return, so the server that migrates the file afterwards does not share it
// with this reader.
Snapshot ReadV1(const std::string& path) {
    Server::SqliteDb db(path);
    Snapshot s;
    for (const auto& r : db.Query("SELECT id, balance FROM accounts")) s.balances[Server::AsText(r[0])] = Server::AsInt(r[1]);
    for (const auto& r : db.Query("SELECT account_id, SUM(amount) FROM ledger GROUP BY account_id"))
        s.ledgerSums[Server::AsText(r[0])] = Server::AsInt(r[1]);
    // The three values go into one string, so a change in any of them shows up as one differing
    // entry.
    for (const auto& r : db.Query("SELECT public_id, status, points, sender FROM redemptions"))
        s.redemptions[Server::AsText(r[0])] = Server::AsText(r[1]) + " " + Server::AsText(r[2]) + " " + Server::AsText(r[3]);
    return s;
}

// Reads the current layout, where balances and ledger rows hang on account_key, and joins back to
// the text id so that the keys match those of ReadV1. The joins are inner ones: an account that
// lost its balance row drops out of the map and the comparison fails.
Snapshot ReadV2(Server::Db& db) {
    Snapshot s;
    for (const auto& r : db.Query("SELECT a.id, b.balance FROM accounts a JOIN balances b ON b.account_key = a.account_key"))
        s.balances[Server::AsText(r[0])] = Server::AsInt(r[1]);
    for (const auto& r : db.Query("SELECT a.id, SUM(l.amount) FROM ledger l JOIN accounts a ON a.account_key = l.account_key GROUP BY a.id"))
        s.ledgerSums[Server::AsText(r[0])] = Server::AsInt(r[1]);
    for (const auto& r : db.Query("SELECT public_id, status, points, sender FROM redemptions"))
        s.redemptions[Server::AsText(r[0])] = Server::AsText(r[1]) + " " + Server::AsText(r[2]) + " " + Server::AsText(r[3]);
    return s;
}

// The order matters: the old file is read first, then the server starts and converts it, then the
// tables are compared, and only after that are the recorded requests sent, since those change
// balances themselves.
TEST(ServiceMigration, AFirstSchemaFileKeepsEveryBalanceRedemptionReplayAndAnswer) {
    TempDir dir;
    std::string path = (dir / "v1.db").string();
    // The conversion writes to the file it opens, so it gets a copy and the fixture stays in the
    // first layout for the next run.
    std::filesystem::copy_file(kData + "v1.db", path);
    Snapshot before = ReadV1(path);
    // Without these counts an empty or wrong fixture would let the map comparisons below pass with
    // nothing in them.
    ASSERT_EQ(before.balances.size(), 5u);
    ASSERT_EQ(before.redemptions.size(), 4u);

    ServerOptions options;
    options.settings = R"({"creditCapPerDay": 100000})";  // as when the answers were recorded
    options.sharedDbUrl = "sqlite:" + path;
    ServerProcess server("sqlite", options);
    {
        // This connection lives for the block only and is gone before the requests begin.
        auto db = server.Database();
        Snapshot after = ReadV2(*db);
        EXPECT_EQ(after.balances, before.balances);
        EXPECT_EQ(after.ledgerSums, before.ledgerSums);
        EXPECT_EQ(after.redemptions, before.redemptions);
        // Here operator[] adds a zero for an account without ledger rows, which is right for an
        // account that never had a credit. It also changes the map, so this loop has to come after
        // the comparison of the ledger sums.
        for (const auto& [id, balance] : after.balances) EXPECT_EQ(after.ledgerSums[id], balance) << id;
        EXPECT_EQ(Server::AsInt((*db->QueryOne("SELECT COUNT(*) FROM idempotency"))[0]), 8) << "5 credit and 3 redeem keys";
        EXPECT_EQ(Server::AsText((*db->QueryOne("PRAGMA integrity_check"))[0]), "ok");
    }

    std::ifstream in(kData + "v1_golden.json");
    json golden = json::parse(in);
    TestClient client(server.port());
    // The requests go out in their recorded order, because a reply can carry the balance that the
    // requests before it left.
    for (const auto& g : golden["requests"]) {
        std::vector<std::pair<std::string, std::string>> headers;
        for (auto it = g["headers"].begin(); it != g["headers"].end(); ++it) headers.emplace_back(it.key(), it.value());
        auto r = client.Post(g["path"].get<std::string>(), g["body"].get<std::string>(), headers);  // the bytes sent then
        std::string expected = g["reply"];
        if (g["path"] == "transactions") {
            // The one intended change: the public list masks the operator's paying number too.
            auto at = expected.find("01999999999");
            // A missing number must stop the test here: replace at npos would throw instead of
            // reporting a failure.
            ASSERT_NE(at, std::string::npos);
            // Eleven characters give way to eleven: three digits, five stars, three digits. The
            // rest of the reply keeps its place.
            expected.replace(at, 11, "019*****999");
        }
        if (g["path"] == "addpoint" && g["status"] == 200) {
            // Every credit's success now names its stream's last sequence (0: the request named none).
            auto at = expected.rfind("}}");
            ASSERT_NE(at, std::string::npos);
            // The last "}}" closes the data object and then the envelope, so the text lands as the
            // last field of data: {"data":{"point":1}} becomes
            // {"data":{"point":1,"creditSequence":0}}.
            expected.insert(at, ",\"creditSequence\":0");
        }
        EXPECT_EQ(r.status, g["status"].get<int>()) << g["path"] << " " << g["body"];
        // The bodies are compared as text and not as parsed JSON, so the order of the fields and
        // the way numbers are written count too.
        EXPECT_EQ(r.body, expected) << g["path"] << " " << g["body"];
    }
    // A second start finds the new schema and changes nothing.
    server.Restart();
    auto db = server.Database();
    // A start that recorded its version again by adding a row would leave two here.
    EXPECT_EQ(Server::AsInt((*db->QueryOne("SELECT COUNT(*) FROM schema_version"))[0]), 1);
}

TEST(ServiceMigration, ANewerSchemaIsRefusedWithoutATouch) {
    TempDir dir;
    std::string path = (dir / "future.db").string();
    {
        // The block closes the file before the command opens it. One version row is all the file
        // holds, so the refusal has to rest on the number 99 alone.
        Server::SqliteDb db(path);
        db.Exec("CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (99);");
    }
    std::string out;
    // The command has to end with exit code 1 and say why, so a script that calls it notices the
    // refusal as well as a person does.
    EXPECT_EQ(RunServerCommand({"admin", "pending", "--db", "sqlite:" + path}, out), 1) << out;
    EXPECT_NE(out.find("newer match3-server"), std::string::npos) << out;
}

// A server on the SQLite file `path` that keeps replay keys for an hour.
ServerOptions OnFileKeepingKeysAnHour(const std::string& path) {
    ServerOptions options;
    // The tests that use this age a row by setting created_at back 7200 seconds, twice the window,
    // while rows written during the test stay well inside it.
    options.settings = R"({"idempotencyRetentionSeconds": 3600})";
    options.sharedDbUrl = "sqlite:" + path;
    return options;
}

// Up to schema 3 the balance was a column of the accounts, and the daily totals were ordered by
// the account first, with the day as its text; up to schema 4 there were no credit streams and
// no failed logins per source: `db` is put back that way, and its version set to `version`.
void BalancesAndTotalsAsBefore(Server::Db& db, int version) {
    // PostgreSQL changes the table in place: the day is added without NOT NULL, filled, and only
    // then made NOT NULL, since the existing rows start without one. SQLite cannot change a
    // primary key, so there the rows are copied through a renamed table. Both turn the day number
    // into text the same way: epoch_day 1 is 86400 seconds and gives 1970-01-02.
    std::string totals =
        db.postgres()
            ? "ALTER TABLE daily_credits ADD COLUMN day TEXT; "
              "UPDATE daily_credits SET day = to_char(DATE '1970-01-01' + epoch_day::int, 'YYYY-MM-DD'); "
              "ALTER TABLE daily_credits ALTER COLUMN day SET NOT NULL, DROP COLUMN epoch_day, ADD PRIMARY KEY (account_key, day); "
            : "ALTER TABLE daily_credits RENAME TO t; CREATE TABLE daily_credits (account_key BIGINT NOT NULL, day TEXT NOT NULL, "
              "total BIGINT NOT NULL, PRIMARY KEY (account_key, day)) WITHOUT ROWID; "
              "INSERT INTO daily_credits SELECT account_key, date(epoch_day * 86400, 'unixepoch'), total FROM t; DROP TABLE t; ";
    // The new column needs its default because the table already has rows. The balances are copied
    // before their table is dropped, and an account without a balance row would give NULL and
    // break NOT NULL instead of quietly becoming zero. All of it is one transaction, so a failure
    // half way commits nothing and the version never disagrees with the tables.
    db.Exec("BEGIN; ALTER TABLE accounts ADD COLUMN balance BIGINT NOT NULL DEFAULT 0 CHECK (balance >= 0); "
            "UPDATE accounts SET balance = (SELECT balance FROM balances b WHERE b.account_key = accounts.account_key); "
            "DROP TABLE balances; DROP TABLE credit_streams; DROP TABLE login_failures; " + totals + "UPDATE schema_version SET version = " + std::to_string(version) + "; COMMIT;");
}

// Files of schema 2: the balance a column of the accounts, and the replay keys in a table keyed
// by the key, first without a rowid, then with one and an index on the key.
TEST(ServiceMigration, EarlierLayoutsAreRebuiltInPlaceKeepingBalancesAndReplays) {
    // Each string ends the CREATE TABLE below, its closing parenthesis included, so the two rounds
    // differ only in how SQLite stores the table.
    for (const char* keyTable : {") WITHOUT ROWID", ")"}) {
        SCOPED_TRACE(keyTable);
        TempDir dir;
        std::string path = (dir / "keys.db").string();
        ServerOptions options = OnFileKeepingKeysAnHour(path);
        std::pair<std::string, std::string> account, other;
        std::string body, second;
        // The reply outlives the first server, to be compared with what the second one answers.
        HttpReply first;
        {
            // The server ends with this block. The layout is changed only after that, with no
            // server at work on the file.
            ServerProcess server("sqlite", options);
            TestClient client(server.port());
            account = NewAccount(client, "EARLIERKEYS");
            other = NewAccount(client, "EARLIEROTHER");
            // The body is kept as a string because the retry after the migration has to repeat it
            // exactly: a key sent with another body is refused.
            body = json{{"id", account.first}, {"username", account.second}, {"point", 2.5}}.dump();
            second = json{{"id", account.first}, {"username", account.second}, {"point", 1}}.dump();
            first = client.Post("addpoint", body, {{"Idempotency-Key", "video-1"}});
            ASSERT_EQ(first.status, 200) << first.body;
            ASSERT_EQ(client.Post("addpoint", second, {{"Idempotency-Key", "video-0"}}).status, 200);
            std::string otherCredit = json{{"id", other.first}, {"username", other.second}, {"point", 0.75}}.dump();
            ASSERT_EQ(client.Post("addpoint", otherCredit).status, 200);
        }
        {
            // Direct access to the file, with the balances and totals put back first and the
            // replay table after them.
            Server::SqliteDb db(path);
            BalancesAndTotalsAsBefore(db, 2);
            // The columns are named and not taken with a star, because the current table has a row
            // number of its own that the old one lacks.
            const std::string columns = "account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at";
            // SQLite index names are unique in the whole database and an index follows its renamed
            // table, so the old index has to go before one of the same name can be made.
            db.Exec("BEGIN; ALTER TABLE idempotency RENAME TO t; DROP INDEX IF EXISTS idempotency_by_age; "
                    "CREATE TABLE idempotency (account_key BIGINT NOT NULL, endpoint TEXT NOT NULL, idem_key TEXT NOT NULL, "
                    "body_hash TEXT NOT NULL, balance BIGINT NOT NULL, serve_ads INTEGER NOT NULL, created_at BIGINT NOT NULL, "
                    "PRIMARY KEY (account_key, endpoint, idem_key)" + std::string(keyTable) + "; " +
                    "CREATE INDEX idempotency_by_age ON idempotency(created_at); INSERT INTO idempotency SELECT " + columns +
                    " FROM t; DROP TABLE t; COMMIT;");
            // The key past its window, as if it was sent long ago.
            db.Exec("UPDATE idempotency SET created_at = created_at - 7200 WHERE idem_key = 'video-0'");
        }
        // This start finds version 2 and has to bring the file all the way to the current schema
        // in one go.
        ServerProcess server("sqlite", options);
        TestClient client(server.port());
        EXPECT_EQ(client.Post("addpoint", body, {{"Idempotency-Key", "video-1"}}).body, first.body) << "the key still replays";
        auto again = client.Post("addpoint", second, {{"Idempotency-Key", "video-0"}});
        // 2.5 and 1 from before plus 1 now make 4.5. A replay would have repeated the older
        // answer, 3.5.
        EXPECT_DOUBLE_EQ(again.json()["data"]["point"].get<double>(), 4.5) << "past its window the key counts as new";
        // The second account shows that balances stayed with their owners and that a login reads
        // them from the new place.
        auto login = client.Post("user/login", json{{"username", other.second}, {"password", "PASSWORD1"}}.dump());
        EXPECT_DOUBLE_EQ(login.json()["data"]["point"].get<double>(), 0.75) << login.body;
        auto db = server.Database();
        // sqlite_master keeps the text of the CREATE statement, so this tells a rebuilt table from
        // an old one that was merely left in use.
        std::string sql = Server::AsText((*db->QueryOne("SELECT sql FROM sqlite_master WHERE name = 'idempotency'"))[0]);
        EXPECT_NE(sql.find("AUTOINCREMENT"), std::string::npos) << sql;
        // One row for video-1 and one for the new video-0. The credit of the other account was
        // sent without a key and leaves none.
        EXPECT_EQ(Server::AsInt((*db->QueryOne("SELECT COUNT(*) FROM idempotency"))[0]), 2);
        EXPECT_EQ(Server::AsInt((*db->QueryOne("SELECT version FROM schema_version"))[0]), Server::kSchemaVersion);
        Snapshot after = ReadV2(*db);
        // In hundredths: 250 + 100 + 100 for the first account, 75 for the other.
        EXPECT_EQ(after.balances, (std::map<std::string, long long>{{account.first, 450}, {other.first, 75}}));
        EXPECT_EQ(after.ledgerSums, after.balances);
        EXPECT_EQ(Server::AsText((*db->QueryOne("PRAGMA integrity_check"))[0]), "ok");
    }
}

// Thousands of replay rows past their window, as a busy minute leaves them: every one goes (they
// go a part at a time), and a key sent once they are all gone replays as it should.
TEST(ServiceExpiry, ThousandsOfExpiredKeysAllGoAndAKeyAfterThemStillReplays) {
    TempDir dir;
    std::string path = (dir / "expiry.db").string();
    ServerOptions options = OnFileKeepingKeysAnHour(path);
    std::pair<std::string, std::string> account;
    {
        // The first start creates the schema and the account that the rows below are attached to.
        ServerProcess server("sqlite", options);
        TestClient client(server.port());
        account = NewAccount(client, "EXPIRYKEYS");
    }
    constexpr int kOld = 4500;
    {
        Server::SqliteDb db(path);
        // One transaction around all 4500 inserts saves a commit, and its wait for the disk, on
        // each row.
        db.Exec("BEGIN");
        for (int i = 0; i < kOld; ++i)
            db.Exec("INSERT INTO idempotency (account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at) "
                    "SELECT account_key, 'addpoint', ?, 'x', 100, 1, strftime('%s', 'now') - 7200 FROM accounts WHERE id = ?",
                    {"old-" + std::to_string(i), account.first});
        db.Exec("COMMIT");
    }
    ServerProcess server("sqlite", options);
    TestClient client(server.port());
    auto db = server.Database();
    auto rows = [&] { return Server::AsInt((*db->QueryOne("SELECT COUNT(*) FROM idempotency"))[0]); };
    // The rows may go while the server is already answering, so the test polls: at most 100 times
    // 50 ms, about five seconds, and it stops as soon as none is left.
    for (int i = 0; i < 100 && rows() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(rows(), 0) << "the expiry at start left rows past their window";

    std::string body = json{{"id", account.first}, {"username", account.second}, {"point", 1}}.dump();
    auto first = client.Post("addpoint", body, {{"Idempotency-Key", "fresh-1"}});
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(client.Post("addpoint", body, {{"Idempotency-Key", "fresh-1"}}).body, first.body) << "a new key replays";
    auto old = client.Post("addpoint", body, {{"Idempotency-Key", "old-7"}});
    // old-7 was one of the deleted keys, so it credits again: 1 + 1 = 2.
    EXPECT_DOUBLE_EQ(old.json()["data"]["point"].get<double>(), 2.0) << "a key past its window counts as new";
    EXPECT_EQ(ReadV2(*db).balances[account.first], 200);
    // The rows of fresh-1 and old-7, the two keys used since the expiry.
    EXPECT_EQ(rows(), 2);
}

class Replays : public ServiceCase {};

TEST_P(Replays, AKeyReplaysWithinItsWindowAndCountsAsNewAfterIt) {
    // Two seconds are short enough to wait out, yet long enough for the repeat right after the
    // first credit to fall inside.
    Start(R"({"idempotencyRetentionSeconds": 2})");
    auto account = NewAccount(*client, "WINDOWED1");
    std::string body = Params(account, {{"point", 1.5}}).dump();
    auto first = client->Post("addpoint", body, {{"Idempotency-Key", "video-7"}});
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(client->Post("addpoint", body, {{"Idempotency-Key", "video-7"}}).body, first.body) << "within the window";
    EXPECT_EQ(BalanceAndLedger(account.first).first, 150);
    // Half a second longer than the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    auto later = client->Post("addpoint", body, {{"Idempotency-Key", "video-7"}});
    ASSERT_EQ(later.status, 200);
    EXPECT_DOUBLE_EQ(later.json()["data"]["point"].get<double>(), 3.0) << "after the window the key counts as new";
    // The window starts anew with the later credit, so this repeat has to return 3.0 and not the
    // 1.5 of the first answer.
    EXPECT_EQ(client->Post("addpoint", body, {{"Idempotency-Key", "video-7"}}).body, later.body) << "and replays again";
    auto [balance, ledger] = BalanceAndLedger(account.first);
    EXPECT_EQ(balance, 300);
    EXPECT_EQ(ledger, balance);
    // The expired row made way for the new one under the same key and did not stay beside it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM idempotency"), 1) << "one row per key";
}

SERVICE_SUITE(Replays);

class Migration : public ServiceCase {};

// A database of schema 3 (on PostgreSQL too): the balances move out of the accounts and the
// daily totals are ordered anew, and the credits after it, a replay and a login see the same money.
TEST_P(Migration, ASchemaThreeDatabaseMovesItsBalancesOutKeepingEveryBean) {
    // The cap of 4 is picked for the end of the test: 2.5 before the migration and 1 after it fit,
    // another 1 does not.
    Start(R"({"idempotencyRetentionSeconds": 3600, "creditCapPerDay": 4})");
    auto saver = NewAccount(*client, "SCHEMATHREE1"), spender = NewAccount(*client, "SCHEMATHREE2");
    std::string body = Params(saver, {{"point", 2.5}}).dump();
    auto first = client->Post("addpoint", body, {{"Idempotency-Key", "video-1"}});
    ASSERT_EQ(first.status, 200) << first.body;
    ASSERT_EQ(client->Post("addpoint", Params(spender, {{"point", 0.75}})).status, 200);
    // The tables change under the running server, so no request may be sent between this and the
    // restart.
    BalancesAndTotalsAsBefore(*server->Database(), 3);

    server->Restart();
    // The client is made anew for the port of the restarted server.
    client = std::make_unique<TestClient>(server->port());
    EXPECT_EQ(Count("SELECT version FROM schema_version"), Server::kSchemaVersion);
    EXPECT_THROW(server->Database()->Query("SELECT balance FROM accounts"), Server::DbError) << "one balance, in one place";
    // The pair is the stored balance and the sum of the ledger, both in hundredths.
    EXPECT_EQ(BalanceAndLedger(saver.first), std::pair(250LL, 250LL));
    EXPECT_EQ(BalanceAndLedger(spender.first), std::pair(75LL, 75LL));
    EXPECT_EQ(client->Post("addpoint", body, {{"Idempotency-Key", "video-1"}}).body, first.body) << "the key still replays";
    auto more = client->Post("addpoint", Params(saver, {{"point", 1}}), {{"Idempotency-Key", "video-2"}});
    // 2.5 + 1 = 3.5, which also shows that the replay just before added nothing.
    EXPECT_DOUBLE_EQ(more.json()["data"]["point"].get<double>(), 3.5) << more.body;
    // 3.5 + 1 = 4.5 is over the cap of 4. Had the conversion lost today's total of 2.5, only 1
    // would be counted and this credit would pass.
    EXPECT_EQ(client->Post("addpoint", Params(saver, {{"point", 1}})).json()["errorCode"], 4052) << "today's 3.5 of 4 still counts";
    auto login = client->Post("user/login", json{{"username", spender.second}, {"password", "PASSWORD1"}});
    EXPECT_DOUBLE_EQ(login.json()["data"]["point"].get<double>(), 0.75) << login.body;
    EXPECT_EQ(BalanceAndLedger(saver.first), std::pair(350LL, 350LL));
    // The credit streams are there: a credit of a stream counts once.
    std::vector<std::pair<std::string, std::string>> streamed = {{"Credit-Stream", std::string(32, 'a')}, {"Credit-Sequence", "1"}};
    auto once = client->Post("addpoint", Params(spender, {{"point", 0.25}}), streamed);
    EXPECT_EQ(once.json()["data"]["creditSequence"], 1) << once.body;
    // The same stream and sequence again: the answer stays at 0.75 + 0.25 = 1.0, where a second
    // credit would give 1.25.
    EXPECT_EQ(client->Post("addpoint", Params(spender, {{"point", 0.25}}), streamed).json()["data"]["point"], 1.0);
    EXPECT_EQ(BalanceAndLedger(spender.first), std::pair(100LL, 100LL));
}

SERVICE_SUITE(Migration);

}  // namespace
