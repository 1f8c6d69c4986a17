// Every bean exactly once: a write whose storage fails is answered as "outcome unknown" (never as
// a refusal), and a credit retried with its key and its stream's sequence counts once, however
// late the retry comes.
#include <gtest/gtest.h>

#include <thread>

#include "tests/server/service_case.hpp"

namespace {

using namespace std::chrono_literals;

// Each test runs against a live server on the store that GetParam names, "sqlite" or PostgreSQL.
// Amounts go over HTTP in beans but are stored in hundredths, so 3.5 beans in an answer is 350 in
// BalanceAndLedger.
class ExactlyOnce : public ServiceCase {
protected:
    // Makes every insert into the ledger fail inside the database, as a full disk or a lost
    // connection fails a credit half way (`on` false removes it again).
    void LedgerFails(bool on) {
        // The trigger is made through a connection of the test's own, yet it belongs to the table,
        // so the running server's inserts hit it as well.
        auto db = server->Database();
        // SQLite can raise the error in the trigger body itself. PostgreSQL needs a function for
        // it, which has to go after its trigger because the trigger depends on it.
        if (GetParam() == "sqlite") {
            db->Exec(on ? "CREATE TRIGGER ledger_fails BEFORE INSERT ON ledger BEGIN SELECT RAISE(ABORT, 'no room'); END"
                        : "DROP TRIGGER ledger_fails");
            return;
        }
        db->Exec(on ? "CREATE FUNCTION ledger_fails() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'no room'; END $$; "
                      "CREATE TRIGGER ledger_fails BEFORE INSERT ON ledger FOR EACH ROW EXECUTE FUNCTION ledger_fails();"
                    : "DROP TRIGGER ledger_fails ON ledger; DROP FUNCTION ledger_fails();");
    }
};

// One credit succeeds, two fail while the ledger refuses inserts, then the first failed one is
// sent again. Only the success and the retry may show in the balance.
TEST_P(ExactlyOnce, AWriteWhoseStorageFailsIsOutcomeUnknownAndItsRetryCountsOnce) {
    Start();
    auto account = NewAccount(*client, "UNKNOWN01");
    ASSERT_EQ(client->Post("addpoint", Params(account, {{"point", 1}})).status, 200);
    LedgerFails(true);
    // Dumped once, so that every try and retry sends the same bytes under its key.
    std::string body = Params(account, {{"point", 2.5}}).dump();
    // The second round sends an empty key: a failed credit is answered the same way whether or not
    // the client can name it again.
    for (const char* key : {"video-1", ""}) {
        SCOPED_TRACE(key);
        auto r = client->Post("addpoint", body, {{"Idempotency-Key", key}});
        EXPECT_EQ(r.status, 503) << r.body;
        EXPECT_EQ(r.json()["status"], "error");
        EXPECT_EQ(r.json()["errorCode"], 5001) << "outcome unknown, not a refusal";
        EXPECT_EQ(r.json()["message"], "outcome unknown; retry with the same Idempotency-Key");
        EXPECT_EQ(r.Header("retry-after"), "1");
    }
    LedgerFails(false);
    // The key was already used by a failed try. Had that try left the key behind without its
    // credit, this request would be taken for a repeat and the beans would be lost; instead 1 +
    // 2.5 gives 3.5.
    auto retry = client->Post("addpoint", body, {{"Idempotency-Key", "video-1"}});
    ASSERT_EQ(retry.status, 200) << retry.body;
    EXPECT_DOUBLE_EQ(retry.json()["data"]["point"].get<double>(), 3.5);
    // A further repeat gets the first success back byte for byte; a second count would show 6
    // beans here.
    EXPECT_EQ(client->Post("addpoint", body, {{"Idempotency-Key", "video-1"}}).body, retry.body);
    auto [balance, ledger] = BalanceAndLedger(account.first);
    EXPECT_EQ(balance, 350) << "the failed tries stored nothing, the retry counted once";
    EXPECT_EQ(ledger, balance);
}

// The headers of one credit of `stream` numbered `sequence`, with its key.
std::vector<std::pair<std::string, std::string>> Streamed(const std::string& stream, long long sequence, const std::string& key) {
    // The sequence goes out as plain decimal digits, the form that the malformed cases further
    // down depart from.
    return {{"Credit-Stream", stream}, {"Credit-Sequence", std::to_string(sequence)}, {"Idempotency-Key", key}};
}

// Both names have the accepted form of a stream: 32 lower-case hexadecimal digits.
const std::string kPhone(32, 'a'), kTablet = "0123456789abcdef0123456789abcdef";

// The key is remembered for one second only, so after the sleep nothing but the stream's last
// sequence can tell a retry from a new credit. The low caps are there for the refusals later in
// the test.
TEST_P(ExactlyOnce, ACreditRetriedLongAfterItsKeysWindowCountsOnceByItsStream) {
    Start(R"({"idempotencyRetentionSeconds": 1, "creditCapPerRequest": 100, "creditCapPerDay": 20})");
    auto account = NewAccount(*client, "STREAMED1");
    // Both streams credit the same account, so the balances below add up across devices while the
    // sequences do not.
    auto credit = [&](double point, const std::string& stream, long long sequence, const std::string& key) {
        return client->Post("addpoint", Params(account, {{"point", point}}), Streamed(stream, sequence, key));
    };
    auto first = credit(2.5, kPhone, 1, "video-1");
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json()["data"]["creditSequence"], 1);
    // Its answer was lost; the device retries two windows later, when the key counts as new.
    std::this_thread::sleep_for(2200ms);
    // Same key and same sequence as the first credit. Without the stream check the forgotten key
    // would let it through and the balance would be 5.
    auto late = credit(2.5, kPhone, 1, "video-1");
    ASSERT_EQ(late.status, 200) << late.body;
    EXPECT_EQ(late.json()["data"]["point"], 2.5) << "counted once: the balance now";
    EXPECT_EQ(late.json()["data"]["creditSequence"], 1);
    // Sequence 1 was already used by the phone, but the tablet has its own count: 2.5 + 1 = 3.5.
    EXPECT_EQ(credit(1, kTablet, 1, "tablet-1").json()["data"]["point"], 3.5) << "another device's stream counts apart";
    EXPECT_EQ(credit(1, kPhone, 2, "video-2").json()["data"]["point"], 4.5);

    // A stale lower sequence, whatever it carries, answers the balance now and changes nothing.
    auto stale = credit(7, kPhone, 1, "another-key");
    EXPECT_EQ(stale.status, 200) << stale.body;
    EXPECT_EQ(stale.json()["data"]["point"], 4.5);
    // The answer names the last sequence counted on the stream, 2, not the 1 that was sent, so a
    // device that fell behind can see where it stands.
    EXPECT_EQ(stale.json()["data"]["creditSequence"], 2);
    // 500 is over the cap of 100 per request, so this passes only if the sequence is looked at
    // before the caps.
    EXPECT_EQ(credit(500, kPhone, 2, "video-2").json()["data"]["point"], 4.5) << "counted before: no cap refuses it";

    // Refusals leave the sequence where it was, so that the same number may come again.
    struct Refused {
        double point;
        // 101 is over the 100 allowed per request. 16 is within that, but with the 4.5 already
        // credited today it makes 20.5, over the daily 20.
        int code;
    } refusals[] = {{101, 4051}, {16, 4052}};
    for (const Refused& r : refusals) {
        // Each refusal has its own key, so neither can be answered from the other's.
        auto answer = credit(r.point, kPhone, 3, "video-3-" + std::to_string(r.code));
        EXPECT_EQ(answer.json()["errorCode"], r.code) << answer.body;
        // Read back after each refusal: a sequence moved on to 3 would make the good credit below
        // look like a repeat and drop it.
        EXPECT_EQ(client->Post("user/balance", Params(account), {{"Credit-Stream", kPhone}}).json()["data"]["creditSequence"], 2);
    }
    auto third = credit(1, kPhone, 3, "video-3");
    EXPECT_EQ(third.json()["data"]["point"], 5.5) << third.body;
    EXPECT_EQ(third.json()["data"]["creditSequence"], 3);
    // The largest accepted sequence, 2^53 - 1. It comes right after 3, which shows that a sequence
    // must only rise and may leave gaps.
    EXPECT_EQ(credit(1, kPhone, 9007199254740991LL, "last").json()["data"]["creditSequence"], 9007199254740991LL);

    auto [balance, ledger] = BalanceAndLedger(account.first);
    // 2.5 from the first credit and 1 from each of the four later ones that counted make 6.5
    // beans.
    EXPECT_EQ(balance, 650);
    EXPECT_EQ(ledger, balance);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM credit_streams"), 2) << "one row per device, however many credits";
}

// Each case must be refused as a bad request, not taken as a credit without a stream, which would
// leave its retry uncounted by sequence.
TEST_P(ExactlyOnce, MalformedStreamHeadersAreRefusedAndChangeNothing) {
    Start();
    auto account = NewAccount(*client, "MALFORMED");
    // Puts the stream at 5, so that 6 would be a good next number and the cases using it fail for
    // their form, not for being stale.
    ASSERT_EQ(client->Post("addpoint", Params(account, {{"point", 1}}), Streamed(kPhone, 5, "k")).status, 200);
    struct Case {
        const char* name;
        const char* path;
        std::vector<std::pair<std::string, std::string>> headers;
    } cases[] = {
        {"a stream alone", "addpoint", {{"Credit-Stream", kPhone}}},
        {"a sequence alone", "addpoint", {{"Credit-Sequence", "6"}}},
        {"upper-case digits", "addpoint", {{"Credit-Stream", std::string(32, 'A')}, {"Credit-Sequence", "6"}}},
        {"31 digits", "addpoint", {{"Credit-Stream", std::string(31, 'a')}, {"Credit-Sequence", "6"}}},
        {"not hexadecimal", "addpoint", {{"Credit-Stream", std::string(32, 'g')}, {"Credit-Sequence", "6"}}},
        {"sequence 0", "addpoint", {{"Credit-Stream", kPhone}, {"Credit-Sequence", "0"}}},
        {"a negative sequence", "addpoint", {{"Credit-Stream", kPhone}, {"Credit-Sequence", "-6"}}},
        {"a fraction", "addpoint", {{"Credit-Stream", kPhone}, {"Credit-Sequence", "6.0"}}},
        {"past the largest", "addpoint", {{"Credit-Stream", kPhone}, {"Credit-Sequence", "9007199254740992"}}},
        {"a word", "addpoint", {{"Credit-Stream", kPhone}, {"Credit-Sequence", "six"}}},
        {"a balance read of a bad stream", "user/balance", {{"Credit-Stream", "xyz"}}},
    };
    for (const Case& c : cases) {
        // The point member goes along to the balance read too, so that one body serves every case.
        auto r = client->Post(c.path, Params(account, {{"point", 1}}), c.headers);
        EXPECT_EQ(r.status, 400) << c.name << ": " << r.body;
        EXPECT_EQ(r.json()["errorCode"], 4000) << c.name;
    }
    auto read = client->Post("user/balance", Params(account), {{"Credit-Stream", kPhone}});
    EXPECT_EQ(read.json()["data"]["creditSequence"], 5);
    // 100 is the one bean of the opening credit; an accepted case would have added another 100.
    EXPECT_EQ(BalanceAndLedger(account.first).first, 100) << "nothing counted";
}

// Beans are credited, redeemed and refunded by an operator's rejection, and the balance read must
// then show them without any new credit.
TEST_P(ExactlyOnce, TheBalanceReadShowsARejectedRedemptionsRefund) {
    Start();
    auto account = NewAccount(*client, "REFUNDED1");
    // Four credits of 1250 make exactly the 5000 redeemed below, and leave the stream at sequence
    // 4.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(client->Post("addpoint", Params(account, {{"point", 1250}}), Streamed(kPhone, i + 1, "v" + std::to_string(i))).status, 200);
    client->Post("user/updatepaymentoptions", Params(account, {{"paymentMethod", "bkash"}, {"paymentAccount", "01712345678"}}));
    // The beans leave the balance when the redemption is made, not when it is paid, so it reads 0
    // while pending.
    auto redeemed = client->Post("redeem", Params(account, {{"point", 5000}}));
    ASSERT_EQ(redeemed.json()["data"]["point"], 0.0) << redeemed.body;
    EXPECT_FALSE(redeemed.json()["data"].contains("creditSequence")) << "only credits and balance reads name it";
    std::string pending, out;
    ASSERT_EQ(RunServerCommand({"admin", "pending", "--db", server->dbUrl(), "--config", server->configPath()}, pending), 0) << pending;
    // The listing starts a line with each id; the + 1 steps over the newline, and the id is the 14
    // characters from "TX" on.
    std::string tx = pending.substr(pending.find("\nTX") + 1, 14);
    ASSERT_EQ(RunServerCommand({"admin", "reject", tx, "--db", server->dbUrl(), "--config", server->configPath()}, out), 0) << out;

    auto read = client->Post("user/balance", Params(account), {{"Credit-Stream", kPhone}});
    ASSERT_EQ(read.status, 200) << read.body;
    // Parsed again as ordered_json because the plain json type sorts its members by name, which
    // would hide the order compared below.
    nlohmann::ordered_json d = nlohmann::ordered_json::parse(read.body)["data"];
    std::vector<std::string> members;
    for (auto it = d.begin(); it != d.end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"id", "accountNumber", "username", "password", "email", "paymentMethod",
                                                 "paymentAccount", "point", "serveAds", "creditSequence"}));
    EXPECT_EQ(d["point"], 5000.0) << "the refund is seen";
    EXPECT_EQ(d["creditSequence"], 4);
    EXPECT_EQ(d["password"], "");
    // Without the header the member is still there, as 0, so the shape of the answer does not
    // depend on it.
    EXPECT_EQ(client->Post("user/balance", Params(account)).json()["data"]["creditSequence"], 0) << "no stream named";
    // A real id with another name is refused: the two have to belong together.
    auto unknown = client->Post("user/balance", Params({account.first, "SOMEONE99"}));
    EXPECT_EQ(unknown.status, 401);
    EXPECT_EQ(unknown.json()["errorCode"], 4006);
    EXPECT_EQ(client->Post("user/balance", Params(account), {{"X-Api-d", "wrong"}}).status, 401) << "signed like the others";
    EXPECT_EQ(client->Post("redeem", Params(account, {{"point", 5000}})).json()["status"], "success") << "and it can be redeemed";
}

// A NUL or another control character is refused before the store, by both stores alike: one of
// them would cut the text at a NUL and find the account of the name before it.
TEST_P(ExactlyOnce, ControlCharactersInTextFieldsAreRefusedAlikeOnBothStores) {
    Start();
    auto account = NewAccount(*client, "NULNAMES1");
    ASSERT_EQ(client->Post("addpoint", Params(account, {{"point", 1}})).status, 200);
    // The length is given because a string built from the literal alone would end at the NUL and
    // be empty.
    std::string nul("\0", 1);
    struct Case {
        const char* path;
        json body;
    } cases[] = {
        {"addpoint", Params({account.first, account.second + nul}, {{"point", 1}})},
        {"addpoint", Params({account.first + nul, account.second}, {{"point", 1}})},
        {"user/balance", Params({account.first, account.second + nul})},
        {"user/transactions", Params({account.first, account.second + "\x01"})},
        {"redeem", Params({account.first, account.second}, {{"point", 1}, {"appVersion", "1.0" + nul}})},
        {"user/updatepaymentoptions", Params(account, {{"paymentMethod", "bkash"}, {"paymentAccount", "0171234567\t8"}})},
        {"user/login", json{{"username", account.second + nul}, {"password", "PASSWORD1"}}},
        {"user/register", json{{"username", "NEWNAME01" + nul}, {"password", "PASSWORD1"}}},
    };
    for (const Case& c : cases) {
        auto r = client->Post(c.path, c.body);
        EXPECT_EQ(r.status, 400) << c.path << " " << c.body.dump() << ": " << r.body;
        EXPECT_EQ(r.json()["errorCode"], 4000) << c.path;
    }
    EXPECT_EQ(BalanceAndLedger(account.first).first, 100);
    // A registration cut at the NUL would have made a second account, NEWNAME01.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM accounts"), 1);
}

SERVICE_SUITE(ExactlyOnce);

}  // namespace
