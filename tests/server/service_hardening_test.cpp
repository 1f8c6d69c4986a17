// The service under bad input and faults: malformed HTTP, store errors, fd exhaustion, racing
// operators, lost and locked database connections, free accounts, bad settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "server/admin.hpp"
#include "server/open_store.hpp"
#include "tests/server/raw_http.hpp"
#include "tests/server/service_case.hpp"

namespace {

using namespace std::chrono_literals;

// Adds a funded account to the service fixture. Tests that touch only HTTP or the log skip
// PostgreSQL, and those about its connections and row locks skip SQLite.
class Hardening : public ServiceCase {
protected:
    bool Postgres() const { return GetParam() == "postgresql"; }
    // An account with `beans` on it and the payout number `payout` (none when empty).
    std::pair<std::string, std::string> FundedAccount(const std::string& name, long long beans, const std::string& payout,
                                                      TestClient& c) {
        // Registers the account, then credits it in steps of at most 1000 beans: 2500 goes as
        // 1000, 1000 and 500. The server's daily cap must allow the total, or a step is refused
        // and this throws.
        auto account = NewAccount(c, name);
        for (long long left = beans; left > 0; left -= 1000) {
            auto r = c.Post("addpoint", Params(account, {{"point", std::min<long long>(left, 1000)}}));
            // Thrown rather than asserted, since the ASSERT macros return nothing and cannot be
            // used in a function with a result.
            if (r.status != 200) throw std::runtime_error("credit failed: " + r.body);
        }
        if (!payout.empty()) c.Post("user/updatepaymentoptions", Params(account, {{"paymentMethod", "bkash"}, {"paymentAccount", payout}}));
        return account;
    }
};

// Each case gets a connection of its own and may end in an error answer or a plain close, but the
// process has to live through all of them and then serve normal requests.
TEST_P(Hardening, MalformedHeadersAndTrailersAreRefusedAndTheServerGoesOn) {
    if (Postgres()) GTEST_SKIP() << "HTTP only: once is enough";
    Start();
    // Left open after the Host line: each case adds its own headers and the blank line that ends
    // them, or fails to.
    const std::string post = "POST /api/addpoint HTTP/1.1\r\nHost: x\r\n";
    // One exchange of raw bytes, since an HTTP client would not send most of these. The chunked
    // body announces 1400 in hexadecimal, which is 5,120 bytes and so over the limit of 4,096.
    struct Case {
        const char* name;
        std::string bytes;
        const char* answerStartsWith;  // nullptr: closing without an answer is fine too
        // Passed on to RawExchange as the size of the pieces to send; only the small trailer
        // fields set it, to 512.
        std::size_t piece = 0;
    } cases[] = {
        {"a trailer field of 70 KB", post + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\nX-T: " + std::string(70000, 'a') + "\r\n\r\n",
         nullptr},
        {"2,000 small trailer fields", post + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n" + [] {
             // Each field is tiny and valid by itself, so only a limit on all of them together can
             // stop this one.
             std::string t;
             for (int i = 0; i < 2000; ++i) t += "X-T" + std::to_string(i) + ": v\r\n";
             return t;
         }() + "\r\n", nullptr, 512},
        {"a header of 9 KB", post + "X-Big: " + std::string(9000, 'b') + "\r\nContent-Length: 2\r\n\r\n{}", "HTTP/1.1 431"},
        {"1,000 headers", post + [] {
             // The same for headers: no single line is long, yet together they must get the 431
             // that one header of 9 KB gets.
             std::string t;
             for (int i = 0; i < 1000; ++i) t += "X-H" + std::to_string(i) + ": v\r\n";
             return t;
         }() + "Content-Length: 2\r\n\r\n{}", "HTTP/1.1 431"},
        {"a body over 4 KiB in chunks", post + "Transfer-Encoding: chunked\r\n\r\n1400\r\n" + std::string(0x1400, ' ') + "\r\n0\r\n\r\n",
         "HTTP/1.1 413"},
        {"a chunk size of 2^64", post + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFF\r\n", nullptr},
        {"binary noise", std::string("\x00\x01\x02\xff\xfe GET /\r\n\r\n", 14), nullptr},
        {"a bad Content-Length", post + "Content-Length: -5\r\n\r\n{}", nullptr},
    };
    for (const Case& c : cases) {
        std::string answer = RawExchange(server->port(), c.bytes, 5s, c.piece);
        if (c.answerStartsWith) {
            // rfind from position 0 can only match at the very start, so this tests the status
            // line's beginning without searching the rest of the answer.
            EXPECT_EQ(answer.rfind(c.answerStartsWith, 0), 0u) << c.name << ": " << answer.substr(0, 80);
        }
        // Fatal, because with the server gone the later cases would all fail and hide which input
        // ended it.
        ASSERT_TRUE(server->Alive()) << c.name << " ended the server:\n" << server->Log();
    }
    // Four connections sending trailers that never end are cut off: the process stays small.
    std::vector<std::thread> floods;
    // Four times 4 MiB at once, 16 MiB in all.
    for (int i = 0; i < 4; ++i)
        floods.emplace_back([&] {
            // The run of 'z' has no line end, so the trailer line never completes and a server
            // that waits for its end would have to keep all of it.
            RawExchange(server->port(), post + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n" + std::string(4 << 20, 'z'), 10s, 65536);
        });
    for (auto& t : floods) t.join();
    // Read after the floods have joined; the bound is 100 MiB for the whole process.
    EXPECT_LT(server->RssKb(), 100 * 1024) << "KiB after 16 MB of trailers";
    EXPECT_TRUE(server->Alive());
    EXPECT_EQ(client->Health().status, 200);
    auto account = NewAccount(*client, "SURVIVOR1");
    EXPECT_EQ(client->Post("addpoint", Params(account, {{"point", 5}})).status, 200);
}

// A failed read answers 500 with code 5000, unlike a failed write, which is 503 as outcome
// unknown: a read changes nothing, so there is no outcome to doubt.
TEST_P(Hardening, AStoreErrorOnAReadIsA500AndTheServerGoesOn) {
    Start();
    auto account = NewAccount(*client, "READFAIL1");
    // Removing the table under the running server makes both listings fail inside the store.
    server->Database()->Exec("DROP TABLE redemptions");
    for (const char* path : {"user/transactions", "transactions"}) {
        auto r = client->Post(path, Params(account));
        EXPECT_EQ(r.status, 500) << path << ": " << r.body;
        EXPECT_EQ(r.json()["errorCode"], 5000) << path;
    }
    ASSERT_TRUE(server->Alive()) << server->Log();
    EXPECT_EQ(client->Health().status, 200);
    // A credit does not need the missing table, so it must still work: one failing query may not
    // spoil the store for the rest.
    EXPECT_EQ(client->Post("addpoint", Params(account, {{"point", 5}})).status, 200);
}

// 600 silent connections against 256 descriptors: the server can only take a new client by giving
// up some of the idle ones.
TEST_P(Hardening, AtTheFdLimitIdleConnectionsMakeRoomForRealRequests) {
    if (Postgres()) GTEST_SKIP() << "HTTP only: once is enough";
    ServerOptions options;
    options.fdLimit = 256;  // soft and hard: the server cannot raise it
    Start(options);
    // Made before the crowd arrives, so that only the requests after it are put to the test.
    auto account = NewAccount(*client, "CROWDED11");
    std::vector<int> idle;
    for (int i = 0; i < 600; ++i) {
        int fd = OpenIdleConnection(server->port());
        // Opening may fail once the server is full; the failures are dropped and the crowd is
        // whatever did connect.
        if (fd >= 0) idle.push_back(fd);
    }
    // Gives the server time to take in the crowd before the real request comes.
    std::this_thread::sleep_for(200ms);
    // A new client, so that the request needs a new connection and does not ride on one opened
    // before the crowd.
    TestClient fresh(server->port(), 5s);
    EXPECT_EQ(fresh.Health().status, 200) << "a new connection is served while 600 idle ones wait";
    EXPECT_EQ(fresh.Post("addpoint", Params(account, {{"point", 5}})).status, 200);
    EXPECT_TRUE(server->Alive()) << server->Log();
    for (int fd : idle) close(fd);
}

// For each of 300 pending redemptions a payment and a rejection run against each other. Paying and
// refunding the same one would give the beans out twice.
TEST_P(Hardening, AdminPayAndRejectOfOneRedemptionNeverBothSucceed) {
    Start();
    auto account = NewAccount(*client, "RACEDACC1");
    constexpr int kPairs = 300;
    {
        auto db = server->Database();
        // The redemptions refer to the account by its internal key, which the client never sees,
        // so it is looked up from the public id.
        long long key = Server::AsInt((*db->QueryOne("SELECT account_key FROM accounts WHERE id = ?", {account.first}))[0]);
        // One transaction around the inserts saves a commit for each of the 300 rows.
        db->Exec("BEGIN");
        // These rows are written directly and take no beans off the account, which stays at 0.
        // Whatever it holds at the end can therefore only come from refunds. 500000 is 5000 beans
        // in hundredths.
        for (int i = 0; i < kPairs; ++i)
            db->Exec("INSERT INTO redemptions (public_id, account_key, points, amount, currency, payment_method, payment_account, "
                     "status, created_at) VALUES (?, ?, 500000, 20, 'BDT', 'bkash', '01712345678', 'pending', 0)",
                     {"TXRACE" + std::to_string(i), key});
        db->Exec("COMMIT");
    }
    // Two stores are two operators' processes.
    auto payer = Server::OpenStore(server->dbUrl()), rejecter = Server::OpenStore(server->dbUrl());
    // Counts successes of either kind for each redemption. They are atomic because the payer and
    // the rejecter of one redemption may add to it at the same time.
    std::vector<std::atomic<int>> wins(kPairs);
    std::atomic<int> rejected{0};
    std::vector<std::thread> operators;
    // Sixteen threads, a payer and a rejecter for each t. Both are started with copies of t and
    // pay, since the loop variables change while the threads run.
    for (int t = 0; t < 8; ++t)
        for (bool pay : {true, false})
            operators.emplace_back([&, t, pay] {
                // The pair with the same t walks the same redemptions in the same order, for t = 3
                // the numbers 3, 11, 19 up to 299, so the two meet on each one at nearly the same
                // time.
                for (int i = t; i < kPairs; i += 8) {
                    std::ostringstream out, err;
                    std::string tx = "TXRACE" + std::to_string(i);
                    int rc = pay ? Server::AdminPay(*payer, tx, "01999999999", out, err) : Server::AdminReject(*rejecter, tx, out, err);
                    if (rc == 0) {
                        ++wins[static_cast<std::size_t>(i)];
                        if (!pay) ++rejected;
                    } else {
                        // The loser has to be told that nothing is pending any more; a lock error
                        // or another fault would be a failure here, even though it paid nothing.
                        EXPECT_NE(err.str().find("no pending redemption"), std::string::npos) << err.str();
                    }
                }
            });
    for (auto& t : operators) t.join();
    // Two wins would mean paid and refunded, none that both gave way and the redemption is stuck.
    for (int i = 0; i < kPairs; ++i) ASSERT_EQ(wins[static_cast<std::size_t>(i)].load(), 1) << "TXRACE" << i;
    auto [balance, ledger] = BalanceAndLedger(account.first);
    // With 120 rejections, for example, the balance must be 60,000,000. A refund given twice or
    // lost would break the equality.
    EXPECT_EQ(balance, rejected.load() * 500000LL) << "exactly the rejected ones came back";
    EXPECT_EQ(ledger, balance);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM redemptions WHERE status = 'pending'"), 0);
}

// Every connection the server holds is cut from the database's side, and the service must recover
// without a restart.
TEST_P(Hardening, PostgresConnectionsComeBackAfterTheDatabaseDropsThem) {
    if (!Postgres()) GTEST_SKIP() << "PostgreSQL connections only";
    Start();
    auto account = NewAccount(*client, "RECONNECT");
    ASSERT_EQ(client->Post("addpoint", Params(account, {{"point", 1}})).status, 200);
    // What a database restart does to every connection of this server.
    server->Database()->Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
                             "pid <> pg_backend_pid()");
    auto until = std::chrono::steady_clock::now() + 5s;
    int status = 0;
    // The first tries may still meet dead connections, so failures are allowed until the deadline.
    // These credits carry no key and some may have an unknown outcome, which is why the balance is
    // not compared afterwards.
    while (status != 200 && std::chrono::steady_clock::now() < until) {
        status = client->Post("addpoint", Params(account, {{"point", 1}})).status;
        if (status != 200) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(status, 200) << "credits are answered again within 5 s";
    // Repeated so that a dead connection still waiting in the pool has a chance to be picked and
    // show itself.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(client->Post("user/transactions", Params(account)).status, 200);
}

// One session keeps an account's row locked while credits for it pile up. They must give up after
// the lock time-out, and meanwhile other accounts are to be served.
TEST_P(Hardening, ALockedAccountRowTimesOutWithoutFreezingTheService) {
    if (!Postgres()) GTEST_SKIP() << "row locks of other sessions: PostgreSQL";
    Start(R"({"postgresLockTimeoutMs": 500})");
    // Both are registered before the lock is taken; the second one is the bystander.
    auto locked = NewAccount(*client, "LOCKEDROW"), other = NewAccount(*client, "FREEROW01");
    auto holder = server->Database();
    // The transaction stays open on this connection, and with it the row lock, until the ROLLBACK
    // near the end.
    holder->Exec("BEGIN");
    holder->Query("SELECT account_key FROM accounts WHERE id = ? FOR UPDATE", {locked.first});
    // More waiting credits than the pool has connections, and still the others are served.
    std::vector<int> statuses(12);
    std::vector<std::thread> waiting;
    for (std::size_t i = 0; i < statuses.size(); ++i)
        waiting.emplace_back([&, i] {
            // The client waits up to 10 s, far longer than the 500 ms lock time-out, so the 503
            // has to come from the server and not from the client giving up.
            TestClient c(server->port(), 10s);
            statuses[i] = c.Post("addpoint", Params(locked, {{"point", 1}})).status;
        });
    TestClient quick(server->port(), 5s);
    EXPECT_EQ(quick.Health().status, 200);
    EXPECT_EQ(quick.Post("addpoint", Params(other, {{"point", 1}})).status, 200) << "another account is served";
    // Joined while the lock is still held. Releasing it first would let some of the waiting
    // credits succeed.
    for (auto& t : waiting) t.join();
    for (int s : statuses)
        EXPECT_EQ(s, 503) << "a credit waiting on the lock fails after the lock time-out, not never, as outcome unknown";
    holder->Exec("ROLLBACK");
    EXPECT_EQ(client->Post("addpoint", Params(locked, {{"point", 1}})).status, 200);
    // 100 is only the credit made after the release: the twelve answered as unknown have stored
    // nothing.
    EXPECT_EQ(BalanceAndLedger(locked.first).first, 100);
}

// Forty accounts redeem at once, and each redemption must get a number of its own. The settings of
// 0 lift the limits that would stop this many registrations from one address and payouts to one
// number.
TEST_P(Hardening, ConcurrentRedemptionsGetDistinctNumbersInOrder) {
    Start(R"({"registrationsPerAddressPerHour": 0, "redemptionsPerPayoutNumberPerDay": 0, "creditCapPerDay": 100000})");
    std::vector<std::pair<std::string, std::string>> accounts;
    // Each name is numbered from 10 to 49 and gets 5000 beans, enough for one redemption, in five
    // credits of 1000.
    for (int i = 0; i < 40; ++i) accounts.push_back(FundedAccount("REDEEMER" + std::to_string(10 + i), 5000, "01712345678", *client));
    std::atomic<int> ok{0};
    std::vector<std::thread> redeemers;
    for (const auto& a : accounts)
        redeemers.emplace_back([&, a] {
            TestClient c(server->port());
            // Each thread has its own client. The default "" makes an answer without a status
            // count as a failure instead of throwing inside the thread.
            if (c.Post("redeem", Params(a, {{"point", 5000}})).json().value("status", "") == "success") ++ok;
        });
    for (auto& t : redeemers) t.join();
    EXPECT_EQ(ok.load(), 40);
    // Two redemptions that read the same last number would share a seq, and the distinct count
    // would fall below 40.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT seq) FROM redemptions"), 40);
    auto list = client->Post("user/transactions", Params(accounts[0])).json();
    // The account's own listing holds its single redemption and none of the other 39.
    EXPECT_EQ(list["entries"], 1);
}

// Two server processes share one database, and requests alternate between them. A limit kept in
// one process's memory would let through more than its number.
TEST_P(Hardening, RateLimitsPerAddressAndPayoutNumberHoldAcrossProcesses) {
    const char* settings = R"({"registrationsPerAddressPerHour": 3, "loginsPerAddressPerMinute": 4,
        "redemptionsPerPayoutNumberPerDay": 2, "trustedProxyHeader": "X-Forwarded-For", "creditCapPerDay": 100000})";
    Start(settings);
    ServerOptions second;
    second.settings = settings;
    // The second process works on the first one's store instead of one of its own, which is what
    // makes the counters common.
    second.sharedDbUrl = server->dbUrl();
    ServerProcess other(GetParam(), second);
    TestClient b(other.port());
    // The settings name this header as the proxy's, so the test can pose as many addresses while
    // every connection comes from the same machine.
    auto from = [](const char* address) { return std::vector<std::pair<std::string, std::string>>{{"X-Forwarded-For", address}}; };
    auto form = [](const std::string& name, const char* password = "PASSWORD1") {
        return json{{"username", name}, {"password", password}, {"method", "quick"}, {"appName", "match3"}};
    };
    // Three registrations, split over both processes, use up the limit of 3; the fourth one below
    // is refused.
    EXPECT_EQ(client->Post("user/register", form("LIMITED01"), from("10.0.0.1")).status, 200);
    EXPECT_EQ(b.Post("user/register", form("LIMITED02"), from("10.0.0.1")).status, 200);
    EXPECT_EQ(client->Post("user/register", form("LIMITED03"), from("10.0.0.1")).status, 200);
    auto refused = b.Post("user/register", form("LIMITED04"), from("10.0.0.1"));
    EXPECT_EQ(refused.status, 429) << "the second process counts with the first";
    EXPECT_EQ(refused.json()["errorCode"], 4290);
    // The client can write anything in front, but the last entry is the proxy's. It is the used-up
    // address, so this is refused although the first entry is new.
    EXPECT_EQ(client->Post("user/register", form("LIMITED05"), from("203.0.113.9, 10.0.0.1")).status, 429)
        << "only the address the proxy added counts";
    EXPECT_EQ(client->Post("user/register", form("LIMITED06"), from("10.0.0.2")).status, 200) << "another address";

    // Four failures spread over four names, known and unknown, use up the limit of 4 for the
    // address. An unknown name gets the same code as a wrong password, so the answer does not tell
    // which names exist.
    for (const char* user : {"LIMITED01", "NOBODY123", "LIMITED02", "NOBODY456"})
        EXPECT_EQ(b.Post("user/login", form(user, "WRONGPASS"), from("10.0.0.3")).json()["errorCode"], 4009);
    // Refused by the other process although the password is right: the limit is checked whatever
    // the credentials.
    EXPECT_EQ(client->Post("user/login", form("LIMITED01"), from("10.0.0.3")).json()["errorCode"], 4290);
    // The same account gets in from another address, so it was the address that was stopped and
    // not the account.
    EXPECT_EQ(client->Post("user/login", form("LIMITED01"), from("10.0.0.4")).json()["status"], "success");

    // Three fresh accounts paying out to one number: two redemptions a day.
    std::vector<std::pair<std::string, std::string>> payers;
    for (int i = 0; i < 3; ++i) {
        // A different address for each account, so that the registration limit tested above plays
        // no part here.
        auto a = NewAccount(*client, "PAYER0000" + std::to_string(i), from(("10.0.1." + std::to_string(i)).c_str()));
        // Five credits of 1000 give the 5000 that one redemption takes.
        for (int k = 0; k < 5; ++k) client->Post("addpoint", Params(a, {{"point", 1000}}));
        client->Post("user/updatepaymentoptions", Params(a, {{"paymentMethod", "bkash"}, {"paymentAccount", "01812345678"}}));
        payers.push_back(a);
    }
    EXPECT_EQ(client->Post("redeem", Params(payers[0], {{"point", 5000}})).json()["status"], "success");
    EXPECT_EQ(b.Post("redeem", Params(payers[1], {{"point", 5000}})).json()["status"], "success");
    // The number has had its two redemptions, one through each process. The third account has made
    // none itself, so the count must go by payout number.
    EXPECT_EQ(client->Post("redeem", Params(payers[2], {{"point", 5000}})).json()["errorCode"], 4291) << "a code of its own";
    // 500000 is the full 5000 beans: the refusal comes before anything is taken off.
    EXPECT_EQ(BalanceAndLedger(payers[2].first).first, 500000) << "the refused one keeps its beans";
}

TEST_P(Hardening, SmallerChecks) {
    Start(R"({"creditCapPerDay": 100000})");
    auto account = NewAccount(*client, "CHECKS001");
    // A credit of nothing is refused and stores nothing, not even its key.
    for (double point : {0.0, 0.001, 0.004}) {
        // The key is the same each time; the empty idempotency table below shows that a refused
        // credit does not use it up.
        auto r = client->Post("addpoint", Params(account, {{"point", point}}), {{"Idempotency-Key", "zero"}});
        EXPECT_EQ(r.status, 400) << point;
        EXPECT_EQ(r.json()["errorCode"], 4001) << point;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ledger"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM idempotency"), 0);

    // The payment method is shown to every player: a plain word only.
    for (const char* method : {"<b>bkash</b>", "bkash\n", "bk\xe2\x80\xaesh"})
        EXPECT_EQ(client->Post("user/updatepaymentoptions", Params(account, {{"paymentMethod", method}, {"paymentAccount", "01712345678"}}))
                      .status,
                  400)
            << method;
    EXPECT_EQ(client->Post("user/updatepaymentoptions", Params(account, {{"paymentMethod", "bkash"}, {"paymentAccount", "017\xe2\x80\xae"}}))
                  .status,
              400)
        << "no direction characters in a payout number";
    // Every change of the payout number leaves an audit row; setting the same again does not.
    for (const char* number : {"01711111111", "01722222222", "01722222222", "01712345678"})
        EXPECT_EQ(client->Post("user/updatepaymentoptions", Params(account, {{"paymentMethod", "bkash"}, {"paymentAccount", number}})).status, 200);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM payout_changes"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM payout_changes WHERE old_account = '01711111111' AND new_account = '01722222222'"), 1);

    // The public list masks the operator's paying number as well as the player's.
    for (int i = 0; i < 10; ++i) client->Post("addpoint", Params(account, {{"point", 1000}}));
    ASSERT_EQ(client->Post("redeem", Params(account, {{"point", 5000}})).json()["status"], "success");
    ASSERT_EQ(client->Post("redeem", Params(account, {{"point", 5000}})).json()["status"], "success");
    std::string pending;
    ASSERT_EQ(RunServerCommand({"admin", "pending", "--db", server->dbUrl(), "--config", server->configPath()}, pending), 0) << pending;
    std::vector<std::string> ids;
    // Here `at` is the newline before an id and the id runs to the next tab. With the newline at
    // 10 and the tab at 25, that is the 14 characters from 11 on.
    for (std::size_t at = pending.find("\nTX"); at != std::string::npos; at = pending.find("\nTX", at + 1))
        ids.push_back(pending.substr(at + 1, pending.find('\t', at) - at - 1));
    ASSERT_EQ(ids.size(), 2u) << pending;
    std::string out;
    // One redemption is paid from a number and the next from a sender written in words, to see
    // both in the public list.
    ASSERT_EQ(RunServerCommand({"admin", "pay", ids[0], "--sender", "01999999999", "--db", server->dbUrl(), "--config", server->configPath()}, out), 0);
    ASSERT_EQ(RunServerCommand({"admin", "pay", ids[1], "--sender", "BRAC iBanking", "--db", server->dbUrl(), "--config", server->configPath()}, out), 0);
    // At once: the kept public list is read again after a payment by another process.
    auto list = client->Post("transactions", Params(account));
    EXPECT_EQ(list.body.find("01999999999"), std::string::npos) << list.body;
    // The first three and last three digits stay and the five between them become stars, enough
    // for a player to recognise a payment.
    EXPECT_NE(list.body.find("019*****999"), std::string::npos) << list.body;
    EXPECT_NE(list.body.find("BRAC iBanking"), std::string::npos) << "a bank's name is not a number";
}

// An operator pays from this listing, so a name must not be able to make another text or number
// appear on the terminal.
TEST_P(Hardening, AdminPendingShowsControlAndDirectionCharactersEscaped) {
    Start(R"({"creditCapPerDay": 100000})");
    // Valid UTF-8 without spaces: accepted as a user name, but it must not reorder the screen.
    std::string name = "EVIL\xe2\x80\xae" "9876543210" "\xc2\x85X";
    auto account = NewAccount(*client, name);
    for (int i = 0; i < 5; ++i) client->Post("addpoint", Params(account, {{"point", 1000}}));
    client->Post("user/updatepaymentoptions", Params(account, {{"paymentMethod", "bkash"}, {"paymentAccount", "01712345678"}}));
    ASSERT_EQ(client->Post("redeem", Params(account, {{"point", 5000}})).json()["status"], "success");
    std::string out;
    ASSERT_EQ(RunServerCommand({"admin", "pending", "--db", server->dbUrl(), "--config", server->configPath()}, out), 0) << out;
    // Both characters appear as visible code points, and the digits between them stay in their
    // stored order.
    EXPECT_NE(out.find("EVIL\\u{202E}9876543210\\u{0085}X"), std::string::npos) << out;
    EXPECT_EQ(out.find("\xe2\x80\xae"), std::string::npos);
}

TEST_P(Hardening, TheLogHasAnAccessLineForEveryRequestAndNoSecret) {
    if (Postgres()) GTEST_SKIP() << "the log does not depend on the store";
    // The second round repeats everything with --quiet, which must drop the access lines but keep
    // the start-up lines.
    for (bool quiet : {false, true}) {
        ServerOptions options;
        // The cap per credit is raised so that a single credit of 5000 can pay for the redemption
        // below.
        options.settings = R"({"creditCapPerDay": 100000, "creditCapPerRequest": 5000})";
        options.quiet = quiet;
        Start(options);
        const std::string password = "Sesame-Open-42";
        auto reg = client->Post("user/register", json{{"username", "LOGGED001"}, {"password", password}, {"method", "quick"}});
        std::string id = reg.json()["data"]["id"];
        std::pair account{id, std::string("LOGGED001")};
        client->Post("user/login", json{{"username", "LOGGED001"}, {"password", password}});
        // The wrong password contains the right one, so the search for the right one in the log
        // would find either.
        client->Post("user/login", json{{"username", "LOGGED001"}, {"password", password + "x"}});
        client->Post("addpoint", Params(account, {{"point", 5000}}));
        client->Post("user/updatepaymentoptions", Params(account, {{"paymentMethod", "bkash"}, {"paymentAccount", "01787654321"}}));
        client->Post("redeem", Params(account, {{"point", 5000}}));
        client->Post("user/transactions", Params(account));
        client->Post("transactions", Params(account));
        // A path that no route knows, with the account's id in it. It has to be logged as
        // "unknown", since writing the path itself would put the id in the log.
        client->Post("nosuchthing/" + id, Params(account));
        client->Health();
        std::this_thread::sleep_for(300ms);  // the log is written ten times a second
        std::string log = server->Log();
        EXPECT_NE(log.find("listening on 127.0.0.1:"), std::string::npos) << log;
        EXPECT_NE(log.find("store sqlite:"), std::string::npos);
        EXPECT_NE(log.find("caps 5000 per credit, 100000 per day"), std::string::npos) << log;
        // The id is among the secrets because it is what a client sends to act for the account.
        for (const std::string& secret : {id, password, std::string("dev-key-secret"), std::string("01787654321")})
            EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds " << secret << ":\n" << log;
        int lines = 0;
        // Each piece runs from the route to the comma after the code, so what comes before or
        // after it in the line may vary.
        for (const char* line : {R"("route":"user/register","status":200,"code":0,)", R"("route":"user/login","status":200,"code":0,)",
                                 R"("route":"user/login","status":401,"code":4009,)", R"("route":"addpoint","status":200,"code":0,)",
                                 R"("route":"user/updatepaymentoptions","status":200,"code":0,)",
                                 R"("route":"redeem","status":200,"code":0,)", R"("route":"user/transactions","status":200,"code":0,)",
                                 R"("route":"transactions","status":200,"code":0,)", R"("route":"unknown","status":404,"code":4040,)",
                                 R"("route":"healthz","status":200,"code":0,)"}) {
            // Counted in both rounds: the first round needs every line, the quiet one needs the
            // count to stay 0.
            if (log.find(line) != std::string::npos) ++lines;
            if (!quiet) {
                EXPECT_NE(log.find(line), std::string::npos) << line << " missing:\n" << log;
            }
        }
        if (quiet) {
            EXPECT_EQ(lines, 0) << "--quiet drops the access lines:\n" << log;
        }
    }
}

SERVICE_SUITE(Hardening);

// Settings are checked before the service starts: each bad value is refused by name.
TEST(ServerSettings, OutOfRangeValuesAreRefusedNamingTheField) {
    std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/config/development.json");
    const nlohmann::json base = nlohmann::json::parse(in);
    // The field is the text the message has to contain, and change makes the one bad edit. A range
    // that is wrong as a whole is named without .min or .max.
    struct Case {
        const char* field;
        std::function<void(nlohmann::json&)> change;
    } cases[] = {
        {"server.creditCapPerDay", [](auto& c) { c["server"]["creditCapPerDay"] = 1e16; }},
        {"server.creditCapPerRequest", [](auto& c) { c["server"]["creditCapPerRequest"] = -1; }},
        {"server.creditCapPerRequest", [](auto& c) { c["server"]["creditCapPerRequest"] = "1300"; }},
        {"server.redeemMinimum", [](auto& c) { c["server"]["redeemMinimum"] = 0; }},
        {"server.lockoutFailures", [](auto& c) { c["server"]["lockoutFailures"] = 0; }},
        {"server.postgresPoolSize", [](auto& c) { c["server"]["postgresPoolSize"] = 1000; }},
        {"server.postgresCreditLanes", [](auto& c) { c["server"]["postgresCreditLanes"] = -1; }},
        {"server.maxConnections", [](auto& c) { c["server"]["maxConnections"] = 1; }},
        {"server.idempotencyRetentionSeconds", [](auto& c) { c["server"]["idempotencyRetentionSeconds"] = 0; }},
        {"server.trustedProxyHeader", [](auto& c) { c["server"]["trustedProxyHeader"] = "X-Forwarded-For: 1"; }},
        {"deviceTokens.a", [](auto& c) { c["deviceTokens"]["a"]["min"] = 900, c["deviceTokens"]["a"]["max"] = 100; }},
        {"deviceTokens.f.max", [](auto& c) { c["deviceTokens"]["f"]["max"] = 100000000; }},
        {"deviceTokens.b.letter", [](auto& c) { c["deviceTokens"]["b"]["letter"] = ""; }},
        {"deviceTokens.d.letter", [](auto& c) { c["deviceTokens"]["d"]["letter"] = "r"; }},
        {"deviceTokens.a.min", [](auto& c) { c["deviceTokens"]["a"]["min"] = 5; }},
        {"deviceTokens.c", [](auto& c) { c["deviceTokens"]["c"]["max"] = 5000; }},
        {"deviceTokens.e.min", [](auto& c) { c["deviceTokens"]["e"].erase("min"); }},
        {"backend.development.keySecret", [](auto& c) { c["backend"]["development"]["keySecret"] = ""; }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // A fresh copy for each case; edits left over from an earlier one could be what is
        // refused, and the message would name the wrong field.
        nlohmann::json cfg = base;
        c.change(cfg);
        std::string path = (dir / "config.json").string();
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the command reads it.
        std::ofstream(path) << cfg.dump();
        std::string out;
        // Port 0 lets the system choose a free port, so the test cannot fail because a fixed one
        // is taken.
        int rc = RunServerCommand({"serve", "--listen", "127.0.0.1:0", "--db", "sqlite:" + (dir / "s.db").string(), "--config", path,
                                   "--quiet"},
                                  out);
        // Besides the exit code 2, the output must hold no "listening": the check has to come
        // before the port is opened.
        EXPECT_EQ(rc, 2) << c.field << ": " << out;
        EXPECT_NE(out.find(c.field), std::string::npos) << "the message names " << c.field << ": " << out;
        EXPECT_EQ(out.find("listening"), std::string::npos) << c.field;
    }
}

}  // namespace
