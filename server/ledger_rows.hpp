#pragma once
// The rows both ledgers read and write alike: accounts with their balances, redemptions, a
// stream's last sequence, and the rows that keep a keyed request's first answer.
#include <optional>
#include <string>
#include <vector>

#include "server/db.hpp"
#include "server/replay_keys.hpp"
#include "server/replies.hpp"
#include "server/store.hpp"

namespace Server {

/// A refusal of a unit of work: its changes roll back, and it answers this.
Refusal Refuse(int http, int code, const std::string& message);

/// An account with its balance: the columns, and the tables they come from.
extern const char* const kAccountColumns;
extern const char* const kAccountTables;
/// The columns of a redemption as the lists show it.
extern const char* const kRedemptionColumns;

/// The account of the first nine columns (kAccountColumns) of `r`; takes its texts out of the row.
Account ToAccount(Row& r);
std::vector<Redemption> ToRedemptions(const std::vector<Row>& rows);

/// The account named by `id`, if `username` belongs to it; else refused (401, 4006). With
/// `forUpdate` the row is locked, so that concurrent changes of one account queue up.
Account Owned(Db& db, const std::string& id, const std::string& username, bool forUpdate);

/// The last sequence committed for the account's stream, 0 when it never credited it.
long long LastSequence(Db& db, long long account, const std::string& stream);

/// A redemption's public id: "TX" and twelve upper-case hexadecimal digits.
std::string NewPublicId();

/// Where a keyed request's first answer is kept. With `keys` (SQLite) the index in memory finds
/// the row (every candidate is read back and compared); without (PostgreSQL) the primary key does.
struct StoredKey {
    long long row = 0;  // SQLite's seq
    std::string bodyHash;
    long long balance = 0, serveAds = 0, createdAt = 0;
};
std::optional<StoredKey> FindKey(Db& db, const ReplayKeys* keys, long long account, const std::string& endpoint,
                                 const std::string& key);
/// A keyed request seen before, within its window: the same body replays the first answer
/// (rolling back whatever the unit changed), another body is refused. A key past its window
/// counts as new: its row is returned, for the caller to replace.
std::optional<StoredKey> ReplayIfSeen(Db& db, const ReplayKeys* keys, const Account& a, const std::string& endpoint,
                                      const std::string& key, const std::string& bodyHash, long long retention);
/// Keeps the answer `a` of a keyed request; returns its row with `keys`. A row of the same key
/// past its window is overwritten without `keys`; with them the caller deletes it (ForgetPast).
long long Remember(Db& db, ReplayKeys* keys, const Account& a, const std::string& endpoint, const std::string& key,
                   const std::string& bodyHash);
/// With `keys`, a key that counted as new again has two rows until here: the older one goes.
void ForgetPast(Db& db, const ReplayKeys* keys, const std::optional<StoredKey>& past);

}  // namespace Server
