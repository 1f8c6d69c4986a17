#pragma once
// What the two ledgers share: the statements that read and write alike on SQLite and on
// PostgreSQL. A unit of work captures what it needs by value (never the ledger itself), so that
// a store finishing its queue after the ledger is gone touches nothing freed.
#include "server/ledger.hpp"

namespace Server {

class ReplayKeys;

class SqlLedger : public Ledger {
public:
    void CheckSignUp(const std::string& username, const std::string& source, Done<SignUpCheck> done) override;
    void CreateAccount(const std::string& username, const std::string& passwordHash, Done<Account> done) override;
    void FindLogin(const std::string& username, const std::string& source, Done<LoginTarget> done) override;
    void FinishLogin(const LoginTarget& target, const std::string& username, const std::string& source, bool passwordOk,
                     Done<LoginOutcome> done) override;
    void ReplayOrRefuse(const CreditRequest& credit, Reply refusal, Done<Account> done) override;
    void Redeem(const RedeemRequest& redeem, Done<Account> done) override;
    void Balance(const AccountRef& account, const std::string& stream, Done<Account> done) override;
    void Transactions(const AccountRef& account, Done<std::vector<Redemption>> done) override;
    void PublicTransactions(const AccountRef& account, long long keptVersion, Done<PublicRead> done) override;
    void UpdatePayout(const AccountRef& account, const std::string& method, const std::string& number,
                      const std::string& source, Done<Account> done) override;

protected:
    /// `lockRows`: rows about to change are read FOR UPDATE (PostgreSQL; SQLite's one writer
    /// queues the changes anyway). `keys`: the store's index of replay keys, or null.
    SqlLedger(Store& store, LedgerRules rules, bool lockRows, ReplayKeys* keys);
    /// Deletes old rate-limit counters and login failures past their window.
    void ExpireCounters();

    Store& store_;
    const LedgerRules rules_;
    const bool lockRows_;
    ReplayKeys* const keys_;
};

}  // namespace Server
