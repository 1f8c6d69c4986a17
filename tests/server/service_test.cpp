/*
 * Runs the server as a process of its own and judges it by its HTTP answers and by what the
 * database holds afterwards. A test begins with Start, which launches the server with the given
 * JSON settings and provides `client`; NewAccount then returns an id and username pair that Params
 * puts into the request bodies. Points travel as beans and are stored as hundredths, so 10 beans
 * read back as 1000. BalanceAndLedger gives the stored balance beside the ledger's sum, and the
 * two have to agree. Threads that send requests use a client of their own and are joined before
 * totals are compared.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "tests/server/service_case.hpp"

namespace {


// The parameter of the suite is the kind of database. A test that starts a further server passes
// GetParam() on, so that both servers speak to the same kind.
class Service : public ServiceCase {};

TEST_P(Service, RegisterLoginCreditRedeemAndTheLists) {
    // The credits below come to 5166.05 within one day, so the daily cap is set well above that.
    Start(R"({"creditCapPerDay": 10000})");
    auto reg = client->Post("user/register", json{{"username", "PLAYER001"}, {"password", "PASSWORD1"}, {"method", "quick"},
                                                   {"appName", "match3"}});
    ASSERT_EQ(reg.status, 200) << reg.body;
    json d = reg.json()["data"];
    EXPECT_EQ(d["id"].get<std::string>().size(), 32u) << "128 random bits";
    EXPECT_EQ(d["password"], "");
    EXPECT_EQ(d["serveAds"], 1);
    // The pair has the shape NewAccount returns, so Params takes it too. The test registers by
    // hand because it checks the reply to the registration itself.
    std::pair account{d["id"].get<std::string>(), std::string("PLAYER001")};
    std::vector<std::string> order;
    // The plain json type sorts its keys, which would hide the order the server wrote them in.
    // ordered_json keeps it.
    const nlohmann::ordered_json envelope = nlohmann::ordered_json::parse(reg.body);
    for (auto it = envelope.begin(); it != envelope.end(); ++it) order.push_back(it.key());
    EXPECT_EQ(order, (std::vector<std::string>{"status", "errorCode", "message", "data"}));

    // The password differs on purpose: a taken name is refused whatever password comes with it.
    EXPECT_EQ(client->Post("user/register", json{{"username", "PLAYER001"}, {"password", "OTHERPASS"}}).json()["errorCode"], 4012);
    auto login = client->Post("user/login", json{{"username", "PLAYER001"}, {"password", "PASSWORD1"}, {"method", "quick"}});
    EXPECT_EQ(login.json()["data"]["id"], account.first);
    EXPECT_EQ(login.json()["data"]["password"], "") << "a password is never answered";
    // Different answers for the two cases would tell a caller which usernames exist.
    for (auto creds : {json{{"username", "PLAYER001"}, {"password", "WRONGPASS"}}, json{{"username", "NOBODY99"}, {"password", "PASSWORD1"}}}) {
        auto r = client->Post("user/login", creds);
        EXPECT_EQ(r.json()["status"], "error");
        EXPECT_EQ(r.json()["errorCode"], 4009) << "one answer for a wrong password and an unknown user";
    }

    auto credit = client->Post("addpoint", Params(account, {{"point", 1266.05}}));
    EXPECT_DOUBLE_EQ(credit.json()["data"]["point"].get<double>(), 1266.05);
    // 1266.05 + 3 * 1300 = 5166.05, a little over the minimum redemption of 5000.
    for (int i = 0; i < 3; ++i) client->Post("addpoint", Params(account, {{"point", 1300}}));
    // No payout number yet, then a wrong one, then a good one.
    EXPECT_EQ(client->Post("redeem", Params(account, {{"point", 5000}})).json()["errorCode"], 4031);
    // The answer to this update is not looked at. What counts is that the redeem after it still
    // finds no usable number.
    client->Post("user/updatepaymentoptions", Params(account, {{"paymentMethod", "bkash"}, {"paymentAccount", "0171234567"}}));
    EXPECT_EQ(client->Post("redeem", Params(account, {{"point", 5000}})).json()["errorCode"], 4031) << "10 digits";
    auto upd = client->Post("user/updatepaymentoptions", Params(account, {{"paymentMethod", "bkash"}, {"paymentAccount", "01712345678"}}));
    EXPECT_EQ(upd.json()["status"], "success");
    // Five hundredths under the minimum. The account holds more than that, so the refusal is about
    // the amount asked for and not about the balance.
    EXPECT_EQ(client->Post("redeem", Params(account, {{"point", 4999.95}})).json()["errorCode"], 4021);
    // More than the balance is asked for, and the redemption takes the whole 5166.05, which leaves
    // 0.
    auto redeem = client->Post("redeem", Params(account, {{"point", 9999}}));
    ASSERT_EQ(redeem.json()["status"], "success") << redeem.body;
    EXPECT_DOUBLE_EQ(redeem.json()["data"]["point"].get<double>(), 0.0) << "never more than the account holds";

    auto mine = client->Post("user/transactions", Params(account)).json();
    // An assertion that stops the test, since the lines after it index the first entry.
    ASSERT_EQ(mine["entries"], 1);
    EXPECT_EQ(mine["data"].size(), 1u);
    json t = mine["data"][0];
    EXPECT_DOUBLE_EQ(t["redeem_point"].get<double>(), 5166.05);
    // 5000 beans are worth 20, so 5166.05 beans give 20.6642. The tolerance allows for the
    // rounding of floating point numbers.
    EXPECT_NEAR(t["amount"].get<double>(), 5166.05 * 20 / 5000, 1e-9);
    EXPECT_EQ(t["payment_status"], "pending");
    EXPECT_EQ(t["payment_account"], "01712345678");
    // A pending redemption has no completion date yet, and the field is then an empty text and not
    // left out.
    EXPECT_EQ(t["payment_complete_date"], "");
    auto pub = client->Post("transactions", Params(account));
    EXPECT_EQ(pub.json()["data"][0]["payment_account"], "017*****678") << "masked for the public";
    // The whole body is searched, so the id may not turn up under any field name.
    EXPECT_EQ(pub.body.find(account.first), std::string::npos) << "no account id in a public answer";
    auto [balance, ledger] = BalanceAndLedger(account.first);
    EXPECT_EQ(balance, 0);
    EXPECT_EQ(ledger, balance);
}

TEST_P(Service, RefusesBadKeysTokensOwnersBodiesAndPoints) {
    Start();
    auto account = NewAccount(*client, "CHECKER01");
    // A balance other than zero, so that a refused request that changed it either way would show
    // at the end.
    client->Post("addpoint", Params(account, {{"point", 10}}));
    // Each case spoils one thing in an otherwise good request and names the HTTP status it must
    // get. The codes tell the kinds apart: 401 for who is asking, 400 for a malformed body or
    // value, 422 for a well-formed number that is too large. The NaN body is written out by hand
    // because the JSON library would write null for it.
    struct Case {
        const char* name;
        std::string path, body;
        std::vector<std::pair<std::string, std::string>> headers;
        int http;
    } cases[] = {
        {"wrong key secret", "addpoint", Params(account, {{"point", 1}}).dump(), {{"X-Api-d", "dev-key-secreT"}}, 401},
        {"missing key id", "addpoint", Params(account, {{"point", 1}}).dump(), {{"X-Api-b", ""}}, 401},
        {"token in upper case", "addpoint", Params(account, {{"point", 1}}).dump(), {{"X-Api-a", [] {
             // The lambda runs while the table is built and changes nothing but the case of the
             // letters, so this case shows that tokens are compared exactly.
             std::string t = TokenHeader('a');
             for (auto& c : t) c = static_cast<char>(std::toupper(c));
             return t;
         }()}}, 401},
        {"token of a number out of its range", "addpoint", Params(account, {{"point", 1}}).dump(),
         {{"X-Api-c", TokenHeader('a')}}, 401},
        {"id of another name", "addpoint", Params({account.first, "SOMEONE99"}, {{"point", 1}}).dump(), {}, 401},
        {"unknown id", "user/transactions", Params({"00000000000000000000000000000000", account.second}).dump(), {}, 401},
        {"missing id", "addpoint", json{{"username", account.second}, {"point", 1}}.dump(), {}, 401},
        {"point as text", "addpoint", Params(account, {{"point", "5"}}).dump(), {}, 400},
        {"negative point", "addpoint", Params(account, {{"point", -5}}).dump(), {}, 400},
        {"NaN point", "addpoint", R"({"id":")" + account.first + R"(","username":"CHECKER01","point":NaN})", {}, 400},
        {"oversized point", "addpoint", Params(account, {{"point", 1e9}}).dump(), {}, 422},
        {"username as number", "user/login", json{{"username", 5}, {"password", "PASSWORD1"}}.dump(), {}, 400},
        {"not JSON", "addpoint", "point=5", {}, 400},
        {"a JSON array", "addpoint", "[1,2]", {}, 400},
        {"body over 4 KiB", "addpoint", std::string(5000, ' '), {}, 413},
        {"unknown endpoint", "deletepoint", Params(account).dump(), {}, 404},
    };
    for (const Case& c : cases) {
        auto r = client->Post(c.path, c.body, c.headers);
        EXPECT_EQ(r.status, c.http) << c.name << ": " << r.body;
        // The body of a 413 is not parsed, so that answer need not be the usual JSON envelope.
        if (r.status != 413) {
            EXPECT_EQ(r.json()["status"], "error") << c.name;
        }
    }
    auto [balance, ledger] = BalanceAndLedger(account.first);
    EXPECT_EQ(balance, 1000) << "nothing changed: 10 beans are 1000 hundredths";
    EXPECT_EQ(ledger, balance);
}

TEST_P(Service, CapsCreditsPerRequestAndPerDay) {
    // The caps are in beans. The daily cap is no multiple of the request cap, so the two can be
    // reached separately.
    Start(R"({"creditCapPerRequest": 100, "creditCapPerDay": 250})");
    auto account = NewAccount(*client, "CAPPED001");
    // One hundredth over the cap per request, and the error code differs from that of the daily
    // cap.
    EXPECT_EQ(client->Post("addpoint", Params(account, {{"point", 100.01}})).json()["errorCode"], 4051);
    EXPECT_EQ(client->Post("addpoint", Params(account, {{"point", 100}})).json()["status"], "success");
    EXPECT_EQ(client->Post("addpoint", Params(account, {{"point", 100}})).json()["status"], "success");
    // 200 are credited, so 60 would make 260, over 250. A refusal must not use up any of the day's
    // room either, or the 50 further down would fail.
    EXPECT_EQ(client->Post("addpoint", Params(account, {{"point", 60}})).json()["errorCode"], 4052);
    EXPECT_EQ(client->Post("addpoint", Params(account, {{"point", 60}}).dump(), {{"Idempotency-Key", "over-1"}}).json()["errorCode"], 4052);
    // If a refusal were stored under its key, a retry on the next day would get the old refusal
    // back and not the credit.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM idempotency"), 0) << "a refused credit keeps no key";
    // 200 + 50 = 250: the cap itself is still allowed.
    EXPECT_EQ(client->Post("addpoint", Params(account, {{"point", 50}})).json()["status"], "success") << "exactly the cap";
    EXPECT_EQ(BalanceAndLedger(account.first).first, 25000);
}

TEST_P(Service, RepeatedFailedLoginsLockTheAccountForAWhile) {
    // Failures from one source slow that source down; only failures from several sources lock
    // the account, for everyone.
    Start(R"({"lockoutFailures": 3, "lockoutSeconds": 600, "trustedProxyHeader": "X-Forwarded-For"})");
    NewAccount(*client, "LOCKED001");
    // The address in the header counts as the source only because the settings name that header as
    // trusted. Otherwise all these logins would come from one place.
    auto from = [](std::string address) { return std::vector<std::pair<std::string, std::string>>{{"X-Forwarded-For", address}}; };
    for (const char* source : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(client->Post("user/login", json{{"username", "LOCKED001"}, {"password", "NOTMINE11"}}, from(source))
                          .json()["errorCode"],
                      4009);
    // An address not used before, so the refusal cannot be that source being slowed down and has
    // to come from the lock on the account.
    auto r = client->Post("user/login", json{{"username", "LOCKED001"}, {"password", "PASSWORD1"}}, from("10.0.0.4"));
    EXPECT_EQ(r.json()["errorCode"], 4009) << "locked: even the right password is refused, with the same answer";
}

TEST_P(Service, FailedLoginsFromOneSourceSlowItDownAndNeverLockTheOwnerOut) {
    Start(R"({"lockoutFailures": 3, "lockoutSeconds": 600, "trustedProxyHeader": "X-Forwarded-For"})");
    NewAccount(*client, "SLOWED001");
    auto from = [](std::string address) { return std::vector<std::pair<std::string, std::string>>{{"X-Forwarded-For", address}}; };
    // The same answers, one after the other, for an account's name and for a name nobody has.
    std::vector<std::string> seen[2];
    // The first round uses the registered name and the second a name without an account. Each has
    // a source of its own, so the failures of one round cannot slow the other.
    for (int n = 0; n < 2; ++n) {
        std::string name = n == 0 ? "SLOWED001" : "NOBODY001", source = n == 0 ? "10.0.1.1" : "10.0.1.2";
        auto login = [&](const char* password) {
            auto r = client->Post("user/login", json{{"username", name}, {"password", password}}, from(source));
            // Each answer becomes "status errorCode retry-after". A reply without that header
            // leaves the trailing blank seen in the expected 401 entries.
            seen[n].push_back(std::to_string(r.status) + " " + std::to_string(r.json().value("errorCode", -1)) + " " +
                              r.Header("retry-after"));
            return r;
        };
        for (int i = 0; i < 3; ++i) login("NOTMINE11");
        login("PASSWORD1");  // slowed down: even the right password waits
        // Just over the one second that the refusal asked for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        login("NOTMINE11");
        login("NOTMINE11");  // the wait doubles
    }
    // Three failures reach the limit, so the fourth try is told to wait 1 second although its
    // password is right. After the wait a wrong password is checked again and gets 401, and that
    // further failure makes the next wait 2 seconds.
    EXPECT_EQ(seen[0], (std::vector<std::string>{"401 4009 ", "401 4009 ", "401 4009 ", "429 4292 1", "401 4009 ", "429 4292 2"}));
    EXPECT_EQ(seen[1], seen[0]) << "an unknown user is answered as a wrong password, wait for wait";
    // The account has four failures by now, more than the limit of 3, but from a single source, so
    // it must not be locked.
    auto other = client->Post("user/login", json{{"username", "SLOWED001"}, {"password", "PASSWORD1"}}, from("10.0.1.3"));
    EXPECT_EQ(other.json()["status"], "success") << "another source is not slowed down: " << other.body;
    // Just over the two seconds of the last wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    auto owner = client->Post("user/login", json{{"username", "SLOWED001"}, {"password", "PASSWORD1"}}, from("10.0.1.1"));
    EXPECT_EQ(owner.json()["status"], "success") << "after the wait, the owner's own source gets in: " << owner.body;
}

TEST_P(Service, ConcurrentCreditsAreAllCountedAndARedeemIsNeverSpentTwice) {
    // All five rounds redeem to the same payout number on one day, so the limit per number is 0,
    // which must not hold any of them back.
    Start(R"({"creditCapPerDay": 1000000, "redeemMinimum": 5000, "redemptionsPerPayoutNumberPerDay": 0})");
    auto account = NewAccount(*client, "CROWDED01");
    std::atomic<int> accepted{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 64; ++t)
        clients.emplace_back([&] {
            // A client for each thread, so the requests really overlap and do not queue behind one
            // shared connection.
            TestClient c(server->port());
            for (int i = 0; i < 10; ++i)
                if (c.Post("addpoint", Params(account, {{"point", 1.05}})).json().value("status", "") == "success") ++accepted;
        });
    for (auto& t : clients) t.join();
    auto [balance, ledger] = BalanceAndLedger(account.first);
    // 64 threads times 10 credits: under this load none may be refused or fail.
    EXPECT_EQ(accepted.load(), 640);
    // 1.05 beans are 105 hundredths, so the total is 67200. Two credits that read the same old
    // balance would leave less.
    EXPECT_EQ(balance, 640 * 105);
    EXPECT_EQ(ledger, balance);

    client->Post("user/updatepaymentoptions", Params(account, {{"paymentMethod", "bkash"}, {"paymentAccount", "01812345678"}}));
    for (int round = 0; round < 5; ++round) {
        // Top the balance up to exactly one redemption's worth, then everyone asks at once.
        long long now = BalanceAndLedger(account.first).first;
        // In hundredths. The first round starts from 67200 and needs 432800: four steps of 100000
        // and one of 32800. Later rounds start from 0 and take five full steps.
        long long need = 500000 - now;
        while (need > 0) {
            long long step = std::min<long long>(need, 100000);
            auto r = client->Post("addpoint", Params(account, {{"point", static_cast<double>(step) / 100.0}}));
            ASSERT_EQ(r.status, 200) << r.body;
            need -= step;
        }
        // Three counters, so that an answer of another kind, such as a server error under load, is
        // not mistaken for a proper refusal.
        std::atomic<int> ok{0}, below{0}, other{0};
        std::vector<std::thread> redeemers;
        for (int t = 0; t < 64; ++t)
            redeemers.emplace_back([&] {
                TestClient c(server->port());
                auto j = c.Post("redeem", Params(account, {{"point", 5000}})).json();
                if (j.value("status", "") == "success")
                    ++ok;
                else if (j.value("errorCode", 0) == 4021)
                    ++below;
                else
                    ++other;
            });
        for (auto& t : redeemers) t.join();
        // The balance covers exactly one redemption. The winner leaves 0, so each of the other 63
        // must find too little and get 4021.
        EXPECT_EQ(ok.load(), 1) << "round " << round;
        EXPECT_EQ(below.load(), 63);
        EXPECT_EQ(other.load(), 0);
        auto [b, l] = BalanceAndLedger(account.first);
        EXPECT_EQ(b, 0);
        EXPECT_EQ(l, b);
    }
}

TEST_P(Service, AnIdempotencyKeyMakesReplaysHarmless) {
    Start();
    auto account = NewAccount(*client, "REPLAYS01");
    std::string body = Params(account, {{"point", 7.5}}).dump();
    // The vector has its full size before the threads start and each thread writes only its own
    // element, so no lock is needed. The index is captured by value because the loop goes on
    // counting.
    std::vector<std::string> answers(10);
    std::vector<std::thread> senders;
    for (int t = 0; t < 10; ++t)
        senders.emplace_back([&, t] {
            TestClient c(server->port());
            answers[static_cast<std::size_t>(t)] = c.Post("addpoint", body, {{"Idempotency-Key", "video-42"}}).body;
        });
    for (auto& t : senders) t.join();
    // The losers of the race have to answer with the winner's reply byte for byte, and not with an
    // error about a request still under way.
    for (const auto& a : answers) EXPECT_EQ(a, answers[0]);
    EXPECT_EQ(BalanceAndLedger(account.first).first, 750) << "credited once";
    // Counted on its own, because the ledger has to show a single credit and not merely a sum that
    // happens to fit.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ledger l JOIN accounts a ON a.account_key = l.account_key WHERE a.id = ?", {account.first}), 1)
        << "one ledger row";
    // A replay here would tell the client that 8 beans were credited when it was 7.5, so the
    // mismatch is an error.
    auto other = client->Post("addpoint", Params(account, {{"point", 8}}).dump(), {{"Idempotency-Key", "video-42"}});
    EXPECT_EQ(other.json()["errorCode"], 4090) << "the same key with another body";
}

TEST_P(Service, HeaderNamesCountWhateverTheirCaseAndEachAnswerNamesItsOwnType) {
    Start();
    auto account = NewAccount(*client, "HEADERS01");
    std::string body = Params(account, {{"point", 2.5}}).dump();
    // The key goes out in upper case here and in lower case in the repeat, and both have to find
    // the same stored answer.
    auto first = client->Post("addpoint", body, {{"IDEMPOTENCY-KEY", "case-1"}, {"X-API-B", "dev-key-id"}});
    ASSERT_EQ(first.status, 200) << first.body;
    auto again = client->Post("addpoint", body, {{"idempotency-key", "case-1"}});
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(BalanceAndLedger(account.first).first, 250) << "one key, however it was spelled";
    EXPECT_EQ(first.headers["content-type"], "application/json; charset=utf-8");
    auto refused = client->Post("addpoint", body, {{"X-Api-d", "not-the-secret"}});
    // Refusals carry the JSON type as well, while the health answer is plain text, so one fixed
    // type for everything would fail here.
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.headers["content-type"], "application/json; charset=utf-8");
    auto health = client->Health();
    EXPECT_EQ(health.body, "ok");
    EXPECT_EQ(health.headers["content-type"], "text/plain");
}

TEST_P(Service, TwoServersOnOneDatabaseCreditEachKeyOnce) {
    // Both start before any credit, so that each must learn the other's keys as it goes.
    Start();
    ServerOptions options;
    options.sharedDbUrl = server->dbUrl();
    // A second process on the same database. Nothing held in the memory of one server can stop the
    // other from crediting a key twice, so the database has to decide.
    ServerProcess second(GetParam(), options);
    auto account = NewAccount(*client, "TWOSERVERS");
    std::string body = Params(account, {{"point", 2}}).dump();
    constexpr int kKeys = 40;
    // The answers lie in pairs: key 3 has the first server's reply at 6 and the second's at 7.
    std::vector<std::string> answers(2 * kKeys);
    std::vector<std::thread> senders;
    for (int side = 0; side < 2; ++side)
        senders.emplace_back([&, side] {
            TestClient c(side == 0 ? server->port() : second.port());
            // Both sides go through the keys in the same order, so they often meet on the same key
            // at about the same time.
            for (int k = 0; k < kKeys; ++k)
                answers[static_cast<std::size_t>(2 * k + side)] =
                    c.Post("addpoint", body, {{"Idempotency-Key", "both-" + std::to_string(k)}}).body;
        });
    for (auto& t : senders) t.join();
    for (int k = 0; k < kKeys; ++k) EXPECT_EQ(answers[2 * k], answers[2 * k + 1]) << "key " << k;
    auto [balance, ledger] = BalanceAndLedger(account.first);
    // 40 keys at 2 beans each make 8000 hundredths, although 80 requests were sent.
    EXPECT_EQ(balance, kKeys * 200) << "every key credited once";
    EXPECT_EQ(ledger, balance);
    // And a key the first server took is a replay on the second, long after.
    auto late = client->Post("addpoint", body, {{"Idempotency-Key", "late"}});
    EXPECT_EQ(TestClient(second.port()).Post("addpoint", body, {{"Idempotency-Key", "late"}}).body, late.body);
}

TEST_P(Service, AKeyedRetryIsReplayedEvenWhenACapWasLoweredSinceTheFirstTry) {
    // The first answer was lost; before the retry the operator lowered both caps. A refusal now
    // would make the client drop the key and credit the same beans again under a new one.
    Start(R"({"creditCapPerRequest": 2000, "creditCapPerDay": 100000})");
    auto account = NewAccount(*client, "LOWERED01");
    std::string body = Params(account, {{"point", 1500}}).dump();
    auto first = client->Post("addpoint", body, {{"Idempotency-Key", "credit-1"}});
    ASSERT_EQ(first.json()["status"], "success") << first.body;
    // Each round lowers one cap below the 1500 of the credit and leaves the other high enough, so
    // both checks are shown to come after the lookup of the key.
    for (const char* caps : {R"({"creditCapPerRequest": 1000, "creditCapPerDay": 100000})",
                             R"({"creditCapPerRequest": 2000, "creditCapPerDay": 1000})"}) {
        SCOPED_TRACE(caps);
        ServerOptions options;
        options.settings = caps;
        options.sharedDbUrl = server->dbUrl();
        // The first server keeps running with its old caps. This one shares its database and ends
        // with the round.
        ServerProcess lowered(GetParam(), options);
        TestClient c(lowered.port());
        auto retry = c.Post("addpoint", body, {{"Idempotency-Key", "credit-1"}});
        EXPECT_EQ(retry.body, first.body) << "the first answer, replayed";
        // The same body under a new key is no replay, so the lowered cap applies to it. The
        // request without a key below has to fare the same.
        EXPECT_EQ(c.Post("addpoint", body, {{"Idempotency-Key", "credit-2"}}).json()["status"], "error")
            << "a new credit over the cap is still refused";
        EXPECT_EQ(c.Post("addpoint", body).json()["status"], "error");
    }
    EXPECT_EQ(BalanceAndLedger(account.first).first, 150000) << "credited once";
}

TEST_P(Service, AKillDuringCreditsLosesNoAnsweredCredit) {
    Start(R"({"creditCapPerDay": 1000000})");
    auto account = NewAccount(*client, "CRASHED01");
    std::atomic<long long> answered{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (int t = 0; t < 16; ++t)
        load.emplace_back([&] {
            TestClient c(server->port());
            while (!stop) {
                auto r = c.Post("addpoint", Params(account, {{"point", 1}}));
                // The count goes up only once a reply has arrived, so it can lag behind the store
                // but never run ahead of it.
                if (r.status == 200) ++answered;
                if (r.status == 0) break;  // the server is gone
            }
        });
    // Time for the load to get going, so that the kill falls among credits being written.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    server->Kill9();
    // Set only after the kill, so that the threads are still sending when the server dies.
    stop = true;
    for (auto& t : load) t.join();
    // With no answered credit the comparison below would hold for an empty store too.
    ASSERT_GT(answered.load(), 0);
    if (GetParam() == "sqlite") {
        auto db = server->Database();
        EXPECT_EQ(Server::AsText((*db->QueryOne("PRAGMA integrity_check"))[0]), "ok");
    }
    auto [balance, ledger] = BalanceAndLedger(account.first);
    // At least and not exactly: a credit may have been stored while its reply was lost in the
    // kill. That is allowed, the reverse is not.
    EXPECT_GE(balance, answered.load() * 100) << "every answered credit is stored";
    // Such an unanswered credit has to be there as a whole, in the balance and in the ledger, or
    // not at all.
    EXPECT_EQ(ledger, balance);
    server->Restart();
    // A new client, as `client` was made for the process that was killed.
    TestClient again(server->port());
    EXPECT_EQ(again.Post("addpoint", Params(account, {{"point", 1}})).status, 200) << "the store opens again";
}

SERVICE_SUITE(Service);

}  // namespace
