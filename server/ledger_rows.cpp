/*
 * Turns database rows into accounts and redemptions, and makes a keyed request answer the same way
 * when it is sent again. Within one unit of work, Owned finds the account, ReplayIfSeen looks for
 * an earlier answer, Remember stores the new one, and ForgetPast removes the expired row that
 * ReplayIfSeen returned. Refusals and replays both leave by throwing a Refusal, so code after
 * these calls runs only for requests that count as new.
 */
#include "server/ledger_rows.hpp"

#include <cctype>

#include "server/clock.hpp"
#include "server/passwords.hpp"

namespace Server {

Refusal Refuse(int http, int code, const std::string& message) { return Refusal{ErrorReply(http, code, message)}; }

// ToAccount reads these by position, so a change in order must be made there too. The prefixes a
// and b are the aliases set in kAccountTables, whose inner join yields no row for an account
// without a balance.
const char* const kAccountColumns =
    "a.account_key, a.id, a.account_number, a.username, a.email, a.payment_method, a.payment_account, b.balance, a.serve_ads";
const char* const kAccountTables = " FROM accounts a JOIN balances b ON b.account_key = a.account_key";
// ToRedemptions relies on this order.
const char* const kRedemptionColumns =
    "public_id, points, amount, currency, payment_method, payment_account, status, sender, completed_at";

namespace {
// Takes the texts out of the row rather than copying them.
std::string TakeText(Value& v) {
    // Leaves the row's string moved-from, so each text column can be read only once.
    if (auto s = std::get_if<std::string>(&v)) return std::move(*s);
    return AsText(v);
}
}  // namespace

Account ToAccount(Row& r) {
    Account a;
    a.key = AsInt(r[0]);
    a.id = TakeText(r[1]);
    a.accountNumber = TakeText(r[2]);
    a.username = TakeText(r[3]);
    a.email = TakeText(r[4]);
    a.paymentMethod = TakeText(r[5]);
    a.paymentAccount = TakeText(r[6]);
    a.balance = AsInt(r[7]);
    a.serveAds = static_cast<int>(AsInt(r[8]));
    return a;
}

std::vector<Redemption> ToRedemptions(const std::vector<Row>& rows) {
    std::vector<Redemption> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.push_back({AsText(r[0]), AsInt(r[1]), AsReal(r[2]), AsText(r[3]), AsText(r[4]), AsText(r[5]), AsText(r[6]),
                       AsText(r[7]), AsText(r[8])});
    return out;
}

Account Owned(Db& db, const std::string& id, const std::string& username, bool forUpdate) {
    static const std::string select =
        std::string("SELECT ") + kAccountColumns + kAccountTables + " WHERE a.id = ? AND a.username = ?";
    // With no OF clause the lock covers the joined rows of both accounts and balances.
    static const std::string locked = select + " FOR UPDATE";
    auto row = db.QueryOne(forUpdate ? locked : select, {id, username});
    // An unknown id and a name that doesn't match it get the same answer, which doesn't reveal
    // which was wrong.
    if (!row) throw Refuse(401, 4006, "unknown account");
    return ToAccount(*row);
}

long long LastSequence(Db& db, long long account, const std::string& stream) {
    auto row = db.QueryOne("SELECT last_sequence FROM credit_streams WHERE account_key = ? AND stream = ?", {account, stream});
    return row ? AsInt((*row)[0]) : 0;
}

std::string NewPublicId() {
    std::string id = "TX" + RandomHex(6);
    // The cast matters because toupper is undefined for negative char values.
    for (auto& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

std::optional<StoredKey> FindKey(Db& db, const ReplayKeys* keys, long long account, const std::string& endpoint,
                                 const std::string& key) {
    if (!keys) {
        auto r = db.QueryOne("SELECT body_hash, balance, serve_ads, created_at FROM idempotency WHERE account_key = ? AND "
                             "endpoint = ? AND idem_key = ?",
                             {account, endpoint, key});
        if (!r) return std::nullopt;
        return StoredKey{0, AsText((*r)[0]), AsInt((*r)[1]), AsInt((*r)[2]), AsInt((*r)[3])};
    }
    // Different keys can share a hash, and an indexed row may be gone, so a candidate counts only
    // if all three key parts match.
    for (long long seq : keys->Candidates(keys->Hash(account, endpoint, key))) {
        auto r = db.QueryOne("SELECT account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at FROM idempotency "
                             "WHERE seq = ?",
                             {seq});
        if (r && AsInt((*r)[0]) == account && AsText((*r)[1]) == endpoint && AsText((*r)[2]) == key)
            return StoredKey{seq, AsText((*r)[3]), AsInt((*r)[4]), AsInt((*r)[5]), AsInt((*r)[6])};
    }
    return std::nullopt;
}

std::optional<StoredKey> ReplayIfSeen(Db& db, const ReplayKeys* keys, const Account& a, const std::string& endpoint,
                                      const std::string& key, const std::string& bodyHash, long long retention) {
    if (key.empty()) return std::nullopt;
    auto stored = FindKey(db, keys, a.key, endpoint, key);
    // With a retention of 86400 and the time at 1000000, a row created at 913600 has expired,
    // while one from 913601 still replays.
    if (!stored || stored->createdAt <= NowSeconds() - retention) return stored;
    if (stored->bodyHash != bodyHash) throw Refuse(422, 4090, "this Idempotency-Key was used for another request");
    // Only the balance and serveAds come from the first answer: if it said 700 and the balance is
    // now 900, the replay says 700. Other fields are current.
    Account first = a;
    first.balance = stored->balance;
    first.serveAds = static_cast<int>(stored->serveAds);
    throw Refusal{LoginReply(first)};
}

long long Remember(Db& db, ReplayKeys* keys, const Account& a, const std::string& endpoint, const std::string& key,
                   const std::string& bodyHash) {
    if (key.empty()) return 0;
    // An expired row may still hold the primary key, so a plain insert would conflict. The upsert
    // overwrites a row of any age, which is why ReplayIfSeen has to run first.
    if (!keys) {
        db.Exec("INSERT INTO idempotency (account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_key, endpoint, idem_key) DO UPDATE SET "
                "body_hash = excluded.body_hash, balance = excluded.balance, serve_ads = excluded.serve_ads, "
                "created_at = excluded.created_at",
                {a.key, endpoint, key, bodyHash, a.balance, static_cast<long long>(a.serveAds), NowSeconds()});
        return 0;
    }
    db.Exec("INSERT INTO idempotency (account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {a.key, endpoint, key, bodyHash, a.balance, static_cast<long long>(a.serveAds), NowSeconds()});
    // Must directly follow the insert, since another one would change the value.
    long long seq = db.LastInsertRow();
    keys->Add(keys->Hash(a.key, endpoint, key), seq);
    return seq;
}

// Without keys the upsert has already replaced the old row. `past` must come from before Remember,
// or the new row could be deleted.
void ForgetPast(Db& db, const ReplayKeys* keys, const std::optional<StoredKey>& past) {
    if (keys && past) db.Exec("DELETE FROM idempotency WHERE seq = ?", {past->row});
}

}  // namespace Server
