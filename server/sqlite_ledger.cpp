#include "server/sqlite_ledger.hpp"

#include <algorithm>

#include "server/clock.hpp"
#include "server/ledger_rows.hpp"

namespace Server {

SqliteLedger::SqliteLedger(Store& store, LedgerRules rules) : SqlLedger(store, rules, false, store.replayKeys()) {}

// A refusal leaves nothing changed (the one change before the cap check is undone), so the
// writer needs no savepoint for it; and the account is read with a SELECT and changed by its
// key, which is cheaper than an UPDATE ... RETURNING (SQLite gathers RETURNING rows in a
// temporary table of their own).
void SqliteLedger::Credit(const CreditRequest& credit, Done<Account> done) {
    store_.WriteStatement(
        [c = credit, retention = rules_.idempotencyRetentionSeconds, keys = keys_](Db& db) {
            Account a = Owned(db, c.account.id, c.account.username, false);
            // A sequence of the stream not above the last one committed was counted before, however
            // long ago: answered with the balance now, nothing changed. A key's window is not needed
            // for it, nor the caps.
            a.creditSequence = c.stream.empty() ? 0 : LastSequence(db, a.key, c.stream);
            if (!c.stream.empty() && c.sequence <= *a.creditSequence) return a;
            // A new key is stored at once, with the answer it is going to get; a key seen before
            // is a replay or a misuse (thrown before anything changed), or past its window: then it
            // counts as new, and its old row goes once the credit is made.
            auto past = ReplayIfSeen(db, keys, a, "addpoint", c.idemKey, c.bodyHash, retention);
            Account answer = a;
            answer.balance += c.amount;
            if (!c.stream.empty()) answer.creditSequence = c.sequence;
            long long stored = Remember(db, keys, answer, "addpoint", c.idemKey, c.bodyHash);
            // The ledger's date and the daily total's day number, from one reading of the clock.
            long long now = NowSeconds();
            std::string day = UtcDate(now);
            // The day's running total, kept beside the ledger so that the check stays cheap;
            // over the cap it changes nothing.
            db.Exec("INSERT INTO daily_credits (epoch_day, account_key, total) VALUES (?, ?, ?) ON CONFLICT (epoch_day, account_key) "
                    "DO UPDATE SET total = daily_credits.total + excluded.total WHERE daily_credits.total + excluded.total <= ?",
                    {now / 86400, a.key, c.amount, c.dayCap});
            if (db.Changes() != 1) {
                // A refused credit keeps no key: the client may send it again another day.
                if (stored) db.Exec("DELETE FROM idempotency WHERE seq = ?", {stored});
                throw Refuse(422, 4052, "daily credit limit reached");
            }
            // The stream's sequence moves in the same transaction as the balance, and only here:
            // a refusal leaves it where it was. Checked above to be higher than the row's.
            if (!c.stream.empty())
                db.Exec("INSERT INTO credit_streams (account_key, stream, last_sequence) VALUES (?, ?, ?) "
                        "ON CONFLICT (account_key, stream) DO UPDATE SET last_sequence = excluded.last_sequence",
                        {a.key, c.stream, c.sequence});
            db.Exec("UPDATE balances SET balance = balance + ? WHERE account_key = ?", {c.amount, a.key});
            db.Exec("INSERT INTO ledger (account_key, kind, amount, day, created_at) VALUES (?, 'credit', ?, ?, ?)",
                    {a.key, c.amount, day, now});
            ForgetPast(db, keys, past);
            return answer;
        },
        std::move(done));
}

namespace {
// Replay rows deleted by one unit: a millisecond or two of the writer, so that credits go on
// between the parts of a long list (a minute of keys at a busy hour is tens of thousands).
constexpr long long kExpiryPart = 2000;

// Deletes the replay rows past their window, a part at a time; each part queues the next.
void ExpireReplayRows(Store& store, long long cutoff) {
    store.Write(
        [cutoff, keys = store.replayKeys()](Db& db) {
            // The rows are in the order of their time: those before the first one still in its
            // window go (a row kept out of order by a clock set back goes a little later, and
            // counts as past its window meanwhile), and the index may reuse their slots. The
            // floor never passes the number the next row gets.
            auto last = db.QueryOne("SELECT seq FROM sqlite_sequence WHERE name = 'idempotency'");
            long long next = last ? AsInt((*last)[0]) + 1 : 1;
            auto lowest = db.QueryOne("SELECT min(seq) FROM idempotency");
            if (!lowest || std::holds_alternative<std::nullptr_t>((*lowest)[0])) {
                if (keys) keys->SetFloor(next);
                return false;
            }
            long long low = AsInt((*lowest)[0]), end = std::min(low + kExpiryPart, next);
            auto kept = db.QueryOne("SELECT seq FROM idempotency WHERE seq >= ? AND seq < ? AND created_at > ? ORDER BY seq LIMIT 1",
                                    {low, end, cutoff});
            long long floor = kept ? AsInt((*kept)[0]) : end;
            db.Exec("DELETE FROM idempotency WHERE seq < ?", {floor});
            if (keys) keys->SetFloor(floor);
            return !kept && floor < next;  // a whole part went: the next may have gone too
        },
        [&store, cutoff](Result<bool> more) {
            if (auto* m = std::get_if<bool>(&more); m && *m) ExpireReplayRows(store, cutoff);
        });
}
}  // namespace

void SqliteLedger::Expire() {
    ExpireReplayRows(store_, NowSeconds() - rules_.idempotencyRetentionSeconds);
    ExpireCounters();
}

}  // namespace Server
