#pragma once
// The book on PostgreSQL: a credit is one call of the database's own function (one round trip,
// atomic by itself), rows about to change are locked, and the replay keys are found by their
// primary key.
#include "server/sql_ledger.hpp"

namespace Server {

class PgLedger : public SqlLedger {
public:
    PgLedger(Store& store, LedgerRules rules);
    void Credit(const CreditRequest& credit, Done<Account> done) override;
    void Expire() override;
};

}  // namespace Server
