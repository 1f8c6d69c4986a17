// Credits on PostgreSQL share a transaction: a refused or failing credit of a group leaves the
// others standing, and a group whose commit fails answers every credit "outcome unknown", after
// which a retry with the same keys counts each once. A group is made on purpose: the test holds
// one account's row, so that the credit lane waits on it while the next credits queue up behind.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/service_case.hpp"

namespace {

using json = nlohmann::json;
using Account = std::pair<std::string, std::string>;

json Credit(const Account& a, double point) {
    return {{"id", a.first}, {"username", a.second}, {"point", point}, {"email", ""}, {"paymentMethod", ""},
            {"paymentAccount", ""}, {"appVersion", "1.0.0"}};
}

struct Sent {
    json body;
    std::string key;
    long long sequence = 0;  // of the test's credit stream; 0: none
};

const std::string kStream = "0123456789abcdef0123456789abcdef";

class PgCreditGroups : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ServerProcess::PostgresAvailable()) GTEST_SKIP() << "set MATCH3_TEST_POSTGRES_URL (tools/test.sh does)";
        // A pool of two has one credit lane; a row lock is waited for as long as the test needs.
        server = std::make_unique<ServerProcess>(
            "postgresql", R"({"postgresPoolSize": 2, "postgresLockTimeoutMs": 120000, "creditCapPerDay": 10,
                              "creditCapPerRequest": 10})");
        client = std::make_unique<TestClient>(server->port());
        blocker = NewAccount(*client, "BLOCKER01");
    }

    long long Number(const std::string& sql, const std::vector<Server::Value>& params = {}) {
        auto row = server->Database()->QueryOne(sql, params);
        return row ? Server::AsInt((*row)[0]) : 0;
    }
    long long Balance(const Account& a) {
        return Number("SELECT b.balance FROM balances b JOIN accounts a ON a.account_key = b.account_key WHERE a.id = ?", {a.first});
    }
    long long LedgerSum(const Account& a) {
        return Number("SELECT COALESCE(SUM(l.amount), 0) FROM ledger l JOIN accounts a ON a.account_key = l.account_key WHERE a.id = ?",
                      {a.first});
    }
    long long QueueDepth() {
        auto body = client->Get("/metrics").body;
        auto at = body.find("\nmatch3_store_queue_depth ");
        return at == std::string::npos ? -1 : std::stoll(body.substr(at + 26));
    }

    // Polls `ready`; a state never reached fails the test (after a minute) instead of hanging it.
    template <class F>
    void WaitFor(F ready) {
        for (int i = 0; i < 12000 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(ready()) << "the credit lane never got to the state the test waits for";
    }

    // Sends one credit on a connection of its own; its answer, later.
    std::future<HttpReply> Send(const Sent& s) {
        return std::async(std::launch::async, [this, s] {
            TestClient c(server->port(), std::chrono::seconds(120));
            std::vector<std::pair<std::string, std::string>> headers = {{"Idempotency-Key", s.key}};
            if (s.sequence) {
                headers.emplace_back("Credit-Stream", kStream);
                headers.emplace_back("Credit-Sequence", std::to_string(s.sequence));
            }
            return c.Post("addpoint", s.body, headers);
        });
    }
    long long LockWaits() {
        return Number("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()");
    }

    // Sends `credits` at once while the lane is held on the blocker's row, so that they run as one
    // group once it is let go; their answers, in the order given.
    std::vector<HttpReply> AsOneGroup(const std::vector<Sent>& credits) {
        auto hold = server->Database();
        hold->Exec("BEGIN");
        hold->Exec("SELECT 1 FROM accounts WHERE id = ? FOR UPDATE", {blocker.first});
        auto first = std::async(std::launch::async, [this] {
            TestClient c(server->port(), std::chrono::seconds(120));
            return c.Post("addpoint", Credit(blocker, 1));
        });
        WaitFor([&] { return LockWaits() >= 1; });
        std::vector<std::future<HttpReply>> replies;
        for (const Sent& s : credits) replies.push_back(Send(s));
        WaitFor([&] { return QueueDepth() >= static_cast<long long>(credits.size()); });
        hold->Exec("COMMIT");
        EXPECT_EQ(first.get().status, 200);
        std::vector<HttpReply> out;
        for (auto& r : replies) out.push_back(r.get());
        return out;
    }

    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<TestClient> client;
    Account blocker;
};

TEST_F(PgCreditGroups, RefusedCreditsOfAGroupChangeNothingAndTheOthersCommit) {
    Account paid = NewAccount(*client, "PAIDINGRP"), reused = NewAccount(*client, "REUSEDKEY"), capped = NewAccount(*client, "CAPPEDDAY"),
            streamed = NewAccount(*client, "STREAMED1");
    ASSERT_EQ(client->Post("addpoint", Credit(reused, 1), {{"Idempotency-Key", "reused-1"}}).status, 200);
    ASSERT_EQ(client->Post("addpoint", Credit(capped, 9)).status, 200);
    Account nobody{"0123456789abcdef0123456789abcdef", "NOBODY001"};
    auto replies = AsOneGroup({
        {Credit(paid, 1.5), "paid-\"1\\"},  // a quote and a backslash travel in the group's arrays
        {Credit(reused, 2), "reused-1"},   // the key of another body
        {Credit(paid, 1.5), "paid-\"1\\"},  // the same credit again, in the same group
        {Credit(capped, 2), "capped-1"},  // past the day's cap of 10
        {Credit(nobody, 1), "nobody-1"},
        {Credit(paid, 2.25), "paid-2"},
        {Credit(streamed, 1), "", 1},
        {Credit(streamed, 1), "", 1},  // the same number of the stream: counted before
    });
    std::vector<std::pair<int, int>> expected = {{200, 0}, {422, 4090}, {200, 0}, {422, 4052}, {401, 4006},
                                                 {200, 0}, {200, 0},    {200, 0}};
    for (std::size_t i = 0; i < replies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replies[i].status, expected[i].first) << replies[i].body;
        EXPECT_EQ(replies[i].json().value("errorCode", -1), expected[i].second) << replies[i].body;
    }
    // The key sent twice counted once, and both answers are the same bytes.
    EXPECT_EQ(replies[0].body, replies[2].body);
    EXPECT_EQ(Balance(paid), 375);
    EXPECT_EQ(LedgerSum(paid), 375);
    EXPECT_EQ(Balance(reused), 100);
    EXPECT_EQ(Balance(capped), 900);
    EXPECT_EQ(LedgerSum(capped), 900);
    EXPECT_EQ(Number("SELECT count(*) FROM idempotency WHERE idem_key = 'capped-1'"), 0);  // a refusal keeps no key
    EXPECT_EQ(replies[6].body, replies[7].body);
    EXPECT_EQ(Balance(streamed), 100);
    EXPECT_EQ(LedgerSum(streamed), 100);
    EXPECT_EQ(Number("SELECT last_sequence FROM credit_streams WHERE stream = ?", {kStream}), 1);
}

// A trigger on the ledger refuses the credit of 7.77 beans: at once, so that its statement fails
// (the group rolls back and each credit then runs alone), or at the commit, so that the group's
// commit fails. Either way no credit is counted twice and none is lost: a retry with the same key
// counts each once, and a second retry replays its answer byte for byte.
TEST_F(PgCreditGroups, ACreditThatFailsFailsAloneAndAFailedCommitLeavesTheWholeGroupUnknown) {
    struct Case {
        const char* name;
        const char* when;  // how the trigger is made
        int othersStatus;  // the answer of the group's other credits
    };
    const Case cases[] = {
        {"at once", "CREATE TRIGGER refuse_777 AFTER INSERT ON ledger FOR EACH ROW", 200},
        {"at the commit", "CREATE CONSTRAINT TRIGGER refuse_777 AFTER INSERT ON ledger DEFERRABLE INITIALLY DEFERRED FOR EACH ROW", 503},
    };
    auto db = server->Database();
    db->Exec("CREATE FUNCTION refuse_777() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.amount = 777 THEN "
             "RAISE EXCEPTION 'refused'; END IF; RETURN NULL; END $$");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        Account failing = NewAccount(*client, "FAILING0" + std::to_string(n)), other = NewAccount(*client, "OTHERONE" + std::to_string(n));
        std::string tag = std::to_string(n);
        std::vector<Sent> group = {{Credit(other, 1), "other-a" + tag}, {Credit(failing, 7.77), "failing" + tag},
                                   {Credit(other, 2), "other-b" + tag}};
        db->Exec(std::string(c.when) + " EXECUTE FUNCTION refuse_777()");
        auto replies = AsOneGroup(group);
        db->Exec("DROP TRIGGER refuse_777 ON ledger");
        EXPECT_EQ(replies[1].status, 503) << replies[1].body;
        EXPECT_EQ(replies[1].json().value("errorCode", -1), 5001) << replies[1].body;
        for (std::size_t i : {0u, 2u}) {
            EXPECT_EQ(replies[i].status, c.othersStatus) << replies[i].body;
            if (c.othersStatus == 503) {
                EXPECT_EQ(replies[i].json().value("errorCode", -1), 5001) << replies[i].body;
            }
        }
        EXPECT_EQ(Balance(failing), 0);
        EXPECT_EQ(Balance(other), c.othersStatus == 200 ? 300 : 0);

        std::vector<std::string> retried;
        for (const Sent& s : group) {
            auto r = client->Post("addpoint", s.body, {{"Idempotency-Key", s.key}});
            EXPECT_EQ(r.status, 200) << r.body;
            retried.push_back(r.body);
        }
        for (std::size_t i = 0; i < group.size(); ++i)
            EXPECT_EQ(client->Post("addpoint", group[i].body, {{"Idempotency-Key", group[i].key}}).body, retried[i]);
        EXPECT_EQ(Balance(failing), 777);
        EXPECT_EQ(LedgerSum(failing), 777);
        EXPECT_EQ(Balance(other), 300);
        EXPECT_EQ(LedgerSum(other), 300);
    }
}

// A credit whose group waited for another transaction's lock on its account reads what that
// transaction committed: the balance it answers and the day's total it checks the cap against.
TEST_F(PgCreditGroups, ACreditThatWaitedForAnAccountsLockSeesWhatTheHolderCommitted) {
    struct Case {
        const char* name;
        const char* change;  // made by the holder of the account's row lock; ? is the account's key
        int status;
        double point;  // the balance answered, when made
    };
    const Case cases[] = {
        {"the balance raised meanwhile", "UPDATE balances SET balance = balance + 500 WHERE account_key = ?", 200, 6},
        {"the day's cap reached meanwhile",
         "INSERT INTO daily_credits (epoch_day, account_key, total) VALUES ((now() AT TIME ZONE 'UTC')::date - DATE '1970-01-01', ?, "
         "1000) ON CONFLICT (epoch_day, account_key) DO UPDATE SET total = 1000",
         422, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Account a = NewAccount(*client, "WAITER0" + std::to_string(++n));
        long long key = Number("SELECT account_key FROM accounts WHERE id = ?", {a.first});
        auto hold = server->Database();
        hold->Exec("BEGIN");
        hold->Exec("SELECT 1 FROM accounts WHERE account_key = ? FOR UPDATE", {key});
        hold->Exec(c.change, {key});
        auto reply = std::async(std::launch::async, [this, a] {
            TestClient t(server->port(), std::chrono::seconds(120));
            return t.Post("addpoint", Credit(a, 1));
        });
        WaitFor([&] { return LockWaits() >= 1; });
        hold->Exec("COMMIT");
        HttpReply r = reply.get();
        ASSERT_EQ(r.status, c.status) << r.body;
        if (c.status == 200) {
            EXPECT_EQ(r.json()["data"]["point"], c.point) << r.body;
        } else {
            EXPECT_EQ(r.json().value("errorCode", -1), 4052) << r.body;
        }
        EXPECT_EQ(Balance(a), c.status == 200 ? 600 : 0);
        EXPECT_EQ(LedgerSum(a), c.status == 200 ? 100 : 0);
        EXPECT_LE(Number("SELECT COALESCE(MAX(total), 0) FROM daily_credits WHERE account_key = ?", {key}), 1000);
    }
}

// A lane runs its next group while the one before is still committing, but never a credit of an
// account of that open group: the test holds the first group's COMMIT (a deferred trigger waits
// for a lock of the test's), a credit of another account is answered meanwhile, and the account's
// own next credits (a retry of the held one with its key and stream number, then the stream's next)
// wait for that commit's outcome and then run in the order they came. Whether the held commit
// succeeds or fails, each credit counts once and the stream ends at its last number.
TEST_F(PgCreditGroups, AGroupRunsWhileTheOneBeforeCommitsButAnAccountsNextCreditsWaitForItsOutcome) {
    struct Case {
        const char* name;
        bool commitFails;
    };
    const Case cases[] = {{"the held commit succeeds", false}, {"the held commit fails", true}};
    auto db = server->Database();
    db->Exec("CREATE SEQUENCE commit_gate");
    // Only the first credit of 7.77 beans after the gate is reset waits (and, with 'fail', fails).
    db->Exec("CREATE FUNCTION hold_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.amount = 777 THEN "
             "IF nextval('commit_gate') = 1 THEN PERFORM pg_advisory_xact_lock(4242); IF TG_ARGV[0] = 'fail' THEN "
             "RAISE EXCEPTION 'refused at the commit'; END IF; END IF; END IF; RETURN NULL; END $$");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string tag = std::to_string(++n);
        Account held = NewAccount(*client, "HELDACCT" + tag), other = NewAccount(*client, "ANOTHER0" + tag);
        db->Exec("ALTER SEQUENCE commit_gate RESTART");
        db->Exec(std::string("CREATE CONSTRAINT TRIGGER hold_commit AFTER INSERT ON ledger DEFERRABLE INITIALLY DEFERRED FOR EACH "
                             "ROW EXECUTE FUNCTION hold_commit('") +
                 (c.commitFails ? "fail" : "pass") + "')");
        auto gate = server->Database();
        gate->Exec("SELECT pg_advisory_lock(4242)");

        auto first = Send({Credit(held, 7.77), "first" + tag, 1});
        WaitFor([&] { return LockWaits() >= 1; });  // its COMMIT waits at the gate
        auto otherAccount = Send({Credit(other, 1), "other" + tag});
        bool answered = otherAccount.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        if (!answered) gate->Exec("SELECT pg_advisory_unlock(4242)");
        ASSERT_TRUE(answered) << "a credit of another account waited for the open group's commit";
        HttpReply meanwhile = otherAccount.get();
        EXPECT_EQ(meanwhile.status, 200) << meanwhile.body;
        EXPECT_EQ(LockWaits(), 1);  // the first group is still open
        auto retry = Send({Credit(held, 7.77), "first" + tag, 1});
        WaitFor([&] { return QueueDepth() >= 1; });
        auto next = Send({Credit(held, 1), "next" + tag, 2});
        WaitFor([&] { return QueueDepth() >= 2; });
        for (auto* f : {&first, &retry, &next}) EXPECT_EQ(f->wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        gate->Exec("SELECT pg_advisory_unlock(4242)");

        HttpReply r1 = first.get(), r2 = retry.get(), r3 = next.get();
        db->Exec("DROP TRIGGER hold_commit ON ledger");
        if (c.commitFails) {
            EXPECT_EQ(r1.status, 503) << r1.body;
            EXPECT_EQ(r1.json().value("errorCode", -1), 5001) << r1.body;
        } else {
            ASSERT_EQ(r1.status, 200) << r1.body;
            EXPECT_EQ(r1.json()["data"]["point"], 7.77) << r1.body;
        }
        ASSERT_EQ(r2.status, 200) << r2.body;
        EXPECT_EQ(r2.json()["data"]["point"], 7.77) << r2.body;
        ASSERT_EQ(r3.status, 200) << r3.body;
        EXPECT_EQ(r3.json()["data"]["point"], 8.77) << r3.body;
        EXPECT_EQ(Balance(held), 877);
        EXPECT_EQ(LedgerSum(held), 877);
        EXPECT_EQ(Number("SELECT s.last_sequence FROM credit_streams s JOIN accounts a ON a.account_key = s.account_key WHERE a.id = ?",
                         {held.first}),
                  2);
        EXPECT_EQ(Balance(other), 100);
    }
}

// A group reads its accounts in one pass, in the order of their ids: an unknown id before, between
// and after known ones, and a known id with another account's user name, are each refused alone.
TEST_F(PgCreditGroups, EachCreditOfAGroupFindsItsOwnAccountByIdAndUserName) {
    Account low = NewAccount(*client, "LOWACCT01"), high = NewAccount(*client, "HIGHACCT1");
    if (high.first < low.first) std::swap(low, high);
    auto Between = [](const std::string& a, const std::string& b) {
        std::string id = a;  // a string just after `a`, before `b` unless they share all but the last byte
        id.back() = static_cast<char>(id.back() + 1);
        return id < b ? id : a + "0";
    };
    Account before{"0", "NOBODY001"}, between{Between(low.first, high.first), "NOBODY002"}, after{high.first + "z", "NOBODY003"};
    Account lowWrongName{low.first, high.second};
    auto replies = AsOneGroup({{Credit(after, 1), "a"},
                               {Credit(high, 2), "h"},
                               {Credit(lowWrongName, 1), "w"},
                               {Credit(between, 1), "b"},
                               {Credit(low, 3), "l"},
                               {Credit(before, 1), "z"}});
    std::vector<int> expected = {401, 200, 401, 401, 200, 401};
    for (std::size_t i = 0; i < replies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replies[i].status, expected[i]) << replies[i].body;
    }
    EXPECT_EQ(replies[1].json()["data"]["point"], 2) << replies[1].body;
    EXPECT_EQ(replies[4].json()["data"]["point"], 3) << replies[4].body;
    EXPECT_EQ(Balance(low), 300);
    EXPECT_EQ(Balance(high), 200);
}

}  // namespace
