#pragma once
// The book on SQLite: a credit is several cheap statements in the one writer's transaction, and
// the replay keys are found through the store's index in memory.
#include "server/sql_ledger.hpp"

namespace Server {

class SqliteLedger : public SqlLedger {
public:
    /// `store` is a SqliteStore (its replay-key index is used).
    SqliteLedger(Store& store, LedgerRules rules);
    void Credit(const CreditRequest& credit, Done<Account> done) override;
    void Expire() override;
};

}  // namespace Server
