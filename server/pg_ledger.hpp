#pragma once
// The book on PostgreSQL: credits go to the store's credit lanes, many to one call of the
// database's own function (a credit alone is one call of its single form, atomic by itself);
// rows about to change are locked, and the replay keys are found by their primary key.
#include "server/sql_ledger.hpp"

namespace Server {

class PgCreditGroups;

class PgLedger : public SqlLedger {
public:
    PgLedger(Store& store, LedgerRules rules);
    void Credit(const CreditRequest& credit, Done<Account> done) override;
    void Expire() override;

private:
    PgCreditGroups* groups_ = nullptr;
};

}  // namespace Server
