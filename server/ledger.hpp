#pragma once
// The accounts' book: sign-ups, logins and their lock-out, credits, redemptions, the lists and
// the payout number, as units of work on a store. The handlers call it with checked values;
// every answer comes to `done` on a store thread, as the value or the reply in its place (a
// refusal, or a storage failure). Implementations: SqliteLedger and PgLedger.
#include <functional>
#include <string>
#include <vector>

#include "server/replies.hpp"
#include "server/store.hpp"

namespace Server {

/// What the book needs of the settings.
struct LedgerRules {
    long long idempotencyRetentionSeconds = 86400;  // a key replays for this long
    int registrationsPerAddressPerHour = 20;        // 0: no limit
    int loginsPerAddressPerMinute = 60;             // 0: no limit
    int redemptionsPerPayoutNumberPerDay = 3;       // 0: no limit
    long long redeemMinimum = 5000;                 // beans
    long long lockoutFailures = 5;                  // a source's failures before it waits
    long long lockoutSeconds = 900;                 // failures older than this no longer count
};

/// The account a request names: its secret id and its user name.
struct AccountRef {
    std::string id, username;
};

/// A credit: hundredths of a bean, the day's cap in hundredths, and the replay protections (an
/// Idempotency-Key with the body's hash; a stream with its sequence), each "" when not sent.
struct CreditRequest {
    AccountRef account;
    long long amount = 0, dayCap = 0;
    std::string idemKey, bodyHash, stream;
    long long sequence = 0;
};

/// A redemption of up to `requested` hundredths (never more than the balance).
struct RedeemRequest {
    AccountRef account;
    long long requested = 0;
    std::string idemKey, bodyHash;
};

/// The first check of a sign-up, before its password is hashed.
enum class SignUpCheck { Free, Taken, TooMany };

/// The account a login names (key 0: no such user) and its password hash.
struct LoginTarget {
    long long key = 0;
    std::string hash;
};

/// A login's end: `ok` with the account, or a failure (counted against the name and source).
struct LoginOutcome {
    bool ok = false;
    Account account;
};

/// The public list's read: its version, and its rows when they changed since `keptVersion`.
struct PublicRead {
    long long version = 0;
    bool fresh = false;  // false: the list of `keptVersion` is still the list
    std::vector<Redemption> rows;
};

class Ledger {
public:
    template <class T>
    using Done = std::function<void(Result<T>)>;
    virtual ~Ledger() = default;

    /// Counts a sign-up from `source` and looks the name up.
    virtual void CheckSignUp(const std::string& username, const std::string& source, Done<SignUpCheck> done) = 0;
    /// Creates the account with a fresh id and number (409 when the name was taken meanwhile).
    virtual void CreateAccount(const std::string& username, const std::string& passwordHash, Done<Account> done) = 0;
    /// Counts a login from `source` and finds the name's account; refused (429) when the source
    /// logs in too often or waits after failures.
    virtual void FindLogin(const std::string& username, const std::string& source, Done<LoginTarget> done) = 0;
    /// Ends a login whose password check gave `passwordOk`: the account, unless the name is locked;
    /// a failure is counted, and the source made to wait past the threshold.
    virtual void FinishLogin(const LoginTarget& target, const std::string& username, const std::string& source,
                             bool passwordOk, Done<LoginOutcome> done) = 0;
    /// Credits an account, exactly once per key and per stream sequence.
    virtual void Credit(const CreditRequest& credit, Done<Account> done) = 0;
    /// A credit a cap refused: answered as the first time when it was taken before, else `refusal`.
    virtual void ReplayOrRefuse(const CreditRequest& credit, Reply refusal, Done<Account> done) = 0;
    virtual void Redeem(const RedeemRequest& redeem, Done<Account> done) = 0;
    /// The balance now, and the last sequence of `stream` ("" for none), of one moment.
    virtual void Balance(const AccountRef& account, const std::string& stream, Done<Account> done) = 0;
    /// The account's own redemptions, newest first.
    virtual void Transactions(const AccountRef& account, Done<std::vector<Redemption>> done) = 0;
    /// Every player's latest redemptions, for a player; rows only when the list changed.
    virtual void PublicTransactions(const AccountRef& account, long long keptVersion, Done<PublicRead> done) = 0;
    /// Sets where the money goes; every change is kept with its source.
    virtual void UpdatePayout(const AccountRef& account, const std::string& method, const std::string& number,
                              const std::string& source, Done<Account> done) = 0;
    /// Deletes replay keys past their window, old rate-limit counters and old login failures.
    virtual void Expire() = 0;
};

}  // namespace Server
