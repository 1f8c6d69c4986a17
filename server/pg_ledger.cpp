/*
 * Applies credits on PostgreSQL and deletes replay keys past their retention. A credit goes to the
 * store's credit lanes when there are any, and otherwise runs as a single statement unit of the
 * store. Either way the outcome reaches the caller through the done callback.
 */
#include "server/pg_ledger.hpp"

#include "server/clock.hpp"
#include "server/ledger_rows.hpp"
#include "server/pg_credit_groups.hpp"
#include "server/pg_store.hpp"

namespace Server {

PgLedger::PgLedger(Store& store, LedgerRules rules) : SqlLedger(store, rules, true, nullptr) {
    // Stays null for another kind of store or one without lanes. The store owns the lanes, so the
    // pointer is good only while the store lives.
    if (auto* pg = dynamic_cast<PgStore*>(&store)) groups_ = pg->creditGroups();
}

void PgLedger::Credit(const CreditRequest& credit, Done<Account> done) {
    if (groups_) return groups_->Submit(PgCreditJob{credit, rules_.idempotencyRetentionSeconds, std::move(done)});
    store_.WriteStatement(
        [c = credit, retention = rules_.idempotencyRetentionSeconds](Db& db) {
            long long now = NowSeconds();
            try {
                auto row = db.QueryOne("SELECT * FROM m3_credit(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                       {c.account.id, c.account.username, c.amount, TodayUtc(), c.dayCap, now, c.idemKey,
                                        c.bodyHash, now - retention, c.stream, c.sequence});
                if (!row) throw DbError("m3_credit answered nothing");
                Account a = ToAccount(*row);
                // Read by position: the function's tenth column must stay the stream's sequence.
                a.creditSequence = AsInt((*row)[9]);
                return a;
            } catch (const DbError& e) {
                if (e.state == "M3006") throw Refuse(401, 4006, "unknown account");
                if (e.state == "M3052") throw Refuse(422, 4052, "daily credit limit reached");
                if (e.state == "M3090") throw Refuse(422, 4090, "this Idempotency-Key was used for another request");
                // Any other state stays a DbError, so the store answers it as a failure, not a
                // refusal.
                throw;
            }
        },
        std::move(done));
}

void PgLedger::Expire() {
    store_.Write(
        [cutoff = NowSeconds() - rules_.idempotencyRetentionSeconds](Db& db) {
            // A key exactly at the cutoff goes too: with a retention of 100 s at time 1000, those
            // created at 900 or before.
            db.Exec("DELETE FROM idempotency WHERE created_at <= ?", {cutoff});
            return 0;
        },
        [](Result<int>) {});
    ExpireCounters();
}

}  // namespace Server
