/*
 * Carries out sign-up, login, redemption, payout changes and the reads of balances and lists as
 * units of SQL work handed to the store. A unit returns its value or throws a refusal, and the
 * outcome reaches the caller through `done`. A login takes two units: FindLogin gives the key and
 * hash, the password is checked in between, and FinishLogin decides and keeps the failure counts
 * that the next FindLogin reads. A redemption is looked up by its idempotency key before anything
 * changes, and its answer is stored in the same unit as the change.
 */
#include "server/sql_ledger.hpp"

#include <algorithm>

#include "protocol/error_codes.hpp"
#include "protocol/payout_number.hpp"
#include "server/clock.hpp"
#include "server/ledger_rows.hpp"
#include "server/passwords.hpp"
#include "server/rate_limit.hpp"

namespace Server {

namespace {
// A name is locked when this many sources have each failed `lockoutFailures` times on it within
// the window: one source alone (the owner's own device, or an attacker's) is only slowed down.
constexpr long long kLockSources = 3;
// The longest wait a source is asked for (its waits double with every failure past the threshold).
constexpr long long kMaxLoginWaitSeconds = 300;

// Turns the wait left into whole seconds, rounded up, so that a client that obeys it does not come
// back too early: 1 ms and 1000 ms give 1, 1001 ms gives 2.
Reply LoginThrottled(long long millis) {
    Reply r = ErrorReply(429, Protocol::kLoginThrottled, "too many failed logins from this address; try again later");
    r.retryAfter = std::max(1LL, (millis + 999) / 1000);
    return r;
}
}  // namespace

SqlLedger::SqlLedger(Store& store, LedgerRules rules, bool lockRows, ReplayKeys* keys)
    : store_(store), rules_(rules), lockRows_(lockRows), keys_(keys) {}

// A write, though it only answers a question, because Hit counts the attempt against the source's
// hourly limit. `Free` reserves nothing: another sign-up may take the name before CreateAccount
// runs.
void SqlLedger::CheckSignUp(const std::string& username, const std::string& source, Done<SignUpCheck> done) {
    store_.Write(
        [username, source, limit = rules_.registrationsPerAddressPerHour](Db& db) {
            if (!Hit(db, "register", source, 3600, limit)) return SignUpCheck::TooMany;
            return db.QueryOne("SELECT 1 FROM accounts WHERE username = ?", {username}) ? SignUpCheck::Taken : SignUpCheck::Free;
        },
        std::move(done));
}

void SqlLedger::CreateAccount(const std::string& username, const std::string& passwordHash, Done<Account> done) {
    store_.Write(
        [username, hash = passwordHash](Db& db) {
            Account a;
            a.id = RandomHex(16);  // 128 bits, the account's secret handle
            a.username = username;
            for (int tries = 0;; ++tries) {
                // Four random bytes folded into nine digits, the first never zero: ffffffff is
                // 4294967295, which leaves 694967295 after the modulo and gives 794967295. The
                // number must be parsed as long long, since it can exceed a 32-bit int.
                a.accountNumber = std::to_string(100000000 + std::stoll(RandomHex(4), nullptr, 16) % 900000000);
                // At most seven numbers are drawn (tries 0 to 6), so the loop ends even when
                // lookups keep finding a match.
                if (!db.QueryOne("SELECT 1 FROM accounts WHERE account_number = ?", {a.accountNumber}) || tries > 5) break;
            }
            try {
                a.key = AsInt((*db.QueryOne("INSERT INTO accounts (id, account_number, username, password_hash, created_at) "
                                            "VALUES (?, ?, ?, ?, ?) RETURNING account_key",
                                            {a.id, a.accountNumber, username, hash, NowSeconds()}))[0]);
            } catch (const DbError& e) {
                if (e.uniqueViolation) throw Refuse(409, 4012, "this user name is taken");
                throw;
            }
            // Redeem changes the balance with an UPDATE that must match this row, so it is made in
            // the same unit as the account.
            db.Exec("INSERT INTO balances (account_key) VALUES (?)", {a.key});
            return a;
        },
        std::move(done));
}

// An unknown user, a locked account and a wrong password get the same answer after the same
// work: the same two units of work with the same statements. Failures are counted per user name
// tried (an account's or not) and source.
void SqlLedger::FindLogin(const std::string& username, const std::string& source, Done<LoginTarget> done) {
    store_.Write(
        [username, source, limit = rules_.loginsPerAddressPerMinute](Db& db) {
            if (!Hit(db, "login", source, 60, limit)) throw Refuse(429, 4290, "too many logins from this address; wait a minute");
            // `blocked_until` is in milliseconds, while `last_failure_at` is in seconds;
            // FinishLogin writes both, so the two clocks must not be mixed.
            long long now = NowMillis();
            auto failed = db.QueryOne("SELECT blocked_until FROM login_failures WHERE subject = ? AND source = ?", {username, source});
            if (failed && AsInt((*failed)[0]) > now) throw Refusal{LoginThrottled(AsInt((*failed)[0]) - now)};
            LoginTarget t;
            // An unknown name is not refused here: the target goes back unfilled, and FinishLogin
            // turns it down by its key.
            if (auto row = db.QueryOne("SELECT account_key, password_hash FROM accounts WHERE username = ?", {username})) {
                t.key = AsInt((*row)[0]);
                t.hash = AsText((*row)[1]);
            }
            return t;
        },
        std::move(done));
}

void SqlLedger::FinishLogin(const LoginTarget& target, const std::string& username, const std::string& source,
                            bool passwordOk, Done<LoginOutcome> done) {
    // `ok` needs a nonzero key as well as a matching password, so a name without an account cannot
    // be logged in, however the hash comparison went.
    store_.Write(
        [key = target.key, username, source, ok = passwordOk && target.key, threshold = rules_.lockoutFailures,
         window = rules_.lockoutSeconds, lock = lockRows_](Db& db) {
            long long now = NowSeconds();
            std::string sql = std::string("SELECT ") + kAccountColumns + kAccountTables + " WHERE a.account_key = ?";
            if (lock) sql += " FOR UPDATE";
            auto row = db.QueryOne(sql, {key});
            // There is one row for each name and source, so the count is of distinct sources. With
            // a threshold of 5, three sources with five recent failures each give 3, and then even
            // the right password takes the failure path below.
            long long sources = AsInt((*db.QueryOne("SELECT COUNT(*) FROM login_failures WHERE subject = ? AND "
                                                    "failures >= ? AND last_failure_at > ?",
                                                    {username, threshold, now - window}))[0]);
            LoginOutcome out;
            out.ok = ok && row && sources < kLockSources;
            if (out.ok) {
                out.account = ToAccount(*row);
                // Only this source's count is cleared. The failures of other sources stay and
                // still count towards the lock.
                db.Exec("DELETE FROM login_failures WHERE subject = ? AND source = ?", {username, source});
                return out;
            }
            // The failure is recorded (it is answered without a rollback). A count whose last
            // failure is older than the window starts again.
            auto counted = db.QueryOne(
                "INSERT INTO login_failures (subject, source, failures, last_failure_at, blocked_until) VALUES (?, ?, 1, ?, 0) "
                "ON CONFLICT (subject, source) DO UPDATE SET failures = CASE WHEN login_failures.last_failure_at > ? "
                "THEN login_failures.failures + 1 ELSE 1 END, last_failure_at = excluded.last_failure_at "
                "RETURNING failures",
                {username, source, now, now - window});
            long long failures = counted ? AsInt((*counted)[0]) : 1;
            if (failures >= threshold) {
                // The wait is 1 second at the threshold and doubles with each failure after it.
                // With a threshold of 5 and a window of 900, the 6th failure waits 2 seconds, the
                // 13th 256, and the 14th would wait 512 but gets 300. Capping the exponent at 20
                // keeps the shift in range however long the failures go on.
                long long past = std::min<long long>(failures - threshold, 20);
                long long wait = std::min({1LL << past, kMaxLoginWaitSeconds, window});
                db.Exec("UPDATE login_failures SET blocked_until = ? WHERE subject = ? AND source = ?",
                        {NowMillis() + wait * 1000, username, source});
            }
            return out;
        },
        std::move(done));
}

// For a credit that is about to be refused: if the same request was counted earlier, the client
// gets that outcome instead of `refusal`. It runs as a read and never credits anything.
void SqlLedger::ReplayOrRefuse(const CreditRequest& credit, Reply refusal, Done<Account> done) {
    store_.Read(
        [c = credit, retention = rules_.idempotencyRetentionSeconds, refusal = std::move(refusal), keys = keys_](Db& db) -> Account {
            Account a = Owned(db, c.account.id, c.account.username, false);
            a.creditSequence = c.stream.empty() ? 0 : LastSequence(db, a.key, c.stream);
            // With 7 as the stream's last sequence, 7 and below return here, while 8 goes on to
            // the key lookup. That lookup throws the stored answer itself, so the refusal is
            // reached only by a key that is new or past its window.
            if (!c.stream.empty() && c.sequence <= *a.creditSequence) return a;  // counted before: the balance now
            ReplayIfSeen(db, keys, a, "addpoint", c.idemKey, c.bodyHash, retention);
            throw Refusal{refusal};
        },
        std::move(done));
}

void SqlLedger::Redeem(const RedeemRequest& redeem, Done<Account> done) {
    // Points are hundredths of the unit the settings use, so a minimum of 5000 becomes 500000
    // here.
    store_.Write(
        [r = redeem, minimum = rules_.redeemMinimum * 100, retention = rules_.idempotencyRetentionSeconds,
         perPayout = rules_.redemptionsPerPayoutNumberPerDay, keys = keys_, lock = lockRows_](Db& db) {
            Account a = Owned(db, r.account.id, r.account.username, lock);
            // Looked up before the payout number and the balance are checked, because both may
            // have changed since the first request, and a repeat must still get its first answer.
            // `past` is an expired row of the same key, dropped at the end.
            auto past = ReplayIfSeen(db, keys, a, "redeem", r.idemKey, r.bodyHash, retention);
            if (!Protocol::IsPayoutNumber(a.paymentAccount)) throw Refuse(422, 4031, "the payout number is not valid");
            long long points = std::min(r.requested, a.balance);  // never more than the account holds
            if (points < minimum) throw Refuse(422, 4021, "below the redemption minimum");
            // Many fresh accounts paying out to one number would get round the daily cap.
            if (!Hit(db, "redeem", a.paymentAccount, 86400, perPayout))
                throw Refuse(429, Protocol::kPayoutNumberDailyLimit, "this payout number has had its redemptions for today");
            // The condition on the balance repeats the check inside the statement itself, so the
            // balance cannot go below zero even if it changed after it was read. In that case no
            // row matches, and the change count below is 0.
            db.Exec("UPDATE balances SET balance = balance - ? WHERE account_key = ? AND balance >= ?", {points, a.key, points});
            if (db.Changes() != 1) throw Refuse(422, 4021, "below the redemption minimum");
            std::string publicId = NewPublicId();
            // 500000 points are 5000 units, which pay 20 taka; 750000 points pay 30.
            double taka = static_cast<double>(points) / 100.0 * 20.0 / 5000.0;
            db.Exec("INSERT INTO redemptions (public_id, account_key, points, amount, currency, payment_method, payment_account, "
                    "status, created_at) VALUES (?, ?, ?, ?, 'BDT', ?, ?, 'pending', ?)",
                    {publicId, a.key, points, taka, a.paymentMethod.empty() ? std::string("bkash") : a.paymentMethod,
                     a.paymentAccount, NowSeconds()});
            // The amount is negative because it leaves the account, and the reference ties the
            // entry to its row in `redemptions`.
            db.Exec("INSERT INTO ledger (account_key, kind, amount, day, reference, created_at) VALUES (?, 'redemption', ?, ?, ?, ?)",
                    {a.key, -points, TodayUtc(), publicId, NowSeconds()});
            // Tells PublicTransactions that a list kept by a caller is out of date.
            db.Exec("UPDATE list_version SET v = v + 1");
            // Must come before Remember, which stores `a` as the answer that a replay will get.
            a.balance -= points;
            Remember(db, keys, a, "redeem", r.idemKey, r.bodyHash);
            ForgetPast(db, keys, past);
            return a;
        },
        std::move(done));
}

void SqlLedger::Balance(const AccountRef& account, const std::string& stream, Done<Account> done) {
    store_.Read(
        [account, stream](Db& db) {
            // One statement, so that the balance and the sequence are of one moment.
            static const std::string sql = std::string("SELECT ") + kAccountColumns + ", COALESCE(s.last_sequence, 0)" +
                                           kAccountTables +
                                           " LEFT JOIN credit_streams s ON s.account_key = a.account_key AND s.stream = ?"
                                           " WHERE a.id = ? AND a.username = ?";
            // The stream is bound first because its placeholder, in the join, comes before those
            // of the WHERE clause. The left join keeps an account that has no such stream, with
            // sequence 0.
            auto row = db.QueryOne(sql, {stream, account.id, account.username});
            if (!row) throw Refuse(401, Protocol::kUnknownAccount, "unknown account");
            Account a = ToAccount(*row);
            // The sequence follows the nine account columns, 0 to 8; a column added to
            // `kAccountColumns` moves this index.
            a.creditSequence = AsInt((*row)[9]);
            return a;
        },
        std::move(done));
}

// Gives the account's newest 100 redemptions. Owned comes first, to check the caller and to find
// the numeric key the rows are stored under.
void SqlLedger::Transactions(const AccountRef& account, Done<std::vector<Redemption>> done) {
    store_.Read(
        [account](Db& db) {
            Account a = Owned(db, account.id, account.username, false);
            return ToRedemptions(db.Query(std::string("SELECT ") + kRedemptionColumns +
                                              " FROM redemptions WHERE account_key = ? ORDER BY seq DESC LIMIT 100",
                                          {a.key}));
        },
        std::move(done));
}

void SqlLedger::PublicTransactions(const AccountRef& account, long long keptVersion, Done<PublicRead> done) {
    store_.Read(
        [account, keptVersion](Db& db) {
            Owned(db, account.id, account.username, false);  // the list is for players only
            // The version first: rows read after it are at least as new as it says.
            PublicRead r;
            r.version = AsInt((*db.QueryOne("SELECT v FROM list_version"))[0]);
            // A caller that already holds this version gets no rows, and `fresh` stays unset. If a
            // redemption commits after version 7 was read, its row may come back labelled 7; the
            // next call then finds 8 and reads again, so nothing is missed.
            if (r.version == keptVersion) return r;
            r.fresh = true;
            r.rows = ToRedemptions(db.Query(std::string("SELECT ") + kRedemptionColumns + " FROM redemptions ORDER BY seq DESC LIMIT 20"));
            return r;
        },
        std::move(done));
}

void SqlLedger::UpdatePayout(const AccountRef& account, const std::string& method, const std::string& number,
                             const std::string& source, Done<Account> done) {
    store_.Write(
        [account, method, number, source, lock = lockRows_](Db& db) {
            Account a = Owned(db, account.id, account.username, lock);
            // Sending the same details again writes nothing, so the history holds real changes
            // only. The old values come from the row read above, which is why it is locked where
            // `lockRows_` is set.
            if (a.paymentMethod != method || a.paymentAccount != number) {
                db.Exec("UPDATE accounts SET payment_method = ?, payment_account = ? WHERE account_key = ?", {method, number, a.key});
                // Every change of where the money goes is kept, for disputes.
                db.Exec("INSERT INTO payout_changes (account_key, old_method, old_account, new_method, new_account, source, changed_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)",
                        {a.key, a.paymentMethod, a.paymentAccount, method, number, source, NowSeconds()});
                a.paymentMethod = method;
                a.paymentAccount = number;
            }
            return a;
        },
        std::move(done));
}

void SqlLedger::ExpireCounters() {
    store_.Write(
        [](Db& db) {
            // The longest window counted here is one day, for redemptions, so a counter that
            // started two days ago can no longer matter.
            db.Exec("DELETE FROM rate_limits WHERE window_start < ?", {NowSeconds() - 2 * 86400});
            return 0;
        },
        [](Result<int>) {});
    // Failed logins past their window no longer count (nor block: a wait is never longer).
    store_.Write(
        [window = rules_.lockoutSeconds](Db& db) {
            // The exact opposite of the `last_failure_at > now - window` test in FinishLogin: a
            // row deleted here would have started again at 1 anyway.
            db.Exec("DELETE FROM login_failures WHERE last_failure_at <= ?", {NowSeconds() - window});
            return 0;
        },
        [](Result<int>) {});
}

}  // namespace Server
