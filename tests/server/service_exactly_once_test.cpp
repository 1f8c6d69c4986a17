// Every bean exactly once: a write whose storage fails is answered as "outcome unknown" (never as
// a refusal), and a credit retried with its key and its stream's sequence counts once, however
// late the retry comes.
#include <gtest/gtest.h>

#include <thread>

#include "tests/server/service_case.hpp"

namespace {

using namespace std::chrono_literals;

class ExactlyOnce : public ServiceCase {
protected:
    // Makes every insert into the ledger fail inside the database, as a full disk or a lost
    // connection fails a credit half way (`on` false removes it again).
    void LedgerFails(bool on) {
        auto db = server->Database();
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

TEST_P(ExactlyOnce, AWriteWhoseStorageFailsIsOutcomeUnknownAndItsRetryCountsOnce) {
    Start();
    auto account = NewAccount(*client, "UNKNOWN01");
    ASSERT_EQ(client->Post("addpoint", Params(account, {{"point", 1}})).status, 200);
    LedgerFails(true);
    std::string body = Params(account, {{"point", 2.5}}).dump();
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
    auto retry = client->Post("addpoint", body, {{"Idempotency-Key", "video-1"}});
    ASSERT_EQ(retry.status, 200) << retry.body;
    EXPECT_DOUBLE_EQ(retry.json()["data"]["point"].get<double>(), 3.5);
    EXPECT_EQ(client->Post("addpoint", body, {{"Idempotency-Key", "video-1"}}).body, retry.body);
    auto [balance, ledger] = BalanceAndLedger(account.first);
    EXPECT_EQ(balance, 350) << "the failed tries stored nothing, the retry counted once";
    EXPECT_EQ(ledger, balance);
}

SERVICE_SUITE(ExactlyOnce);

}  // namespace
