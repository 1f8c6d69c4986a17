/*
 * Copies settings into the structs that configure the store and the ledger, one field at a time
 * under the same name and without range checks. A field not assigned here keeps its struct's own
 * default, so a new setting needs its line here too.
 */
#include "server/store_settings.hpp"

namespace Server {

StoreOptions StoreOptionsOf(const Settings& s) {
    StoreOptions o;
    o.postgresPoolSize = s.postgresPoolSize;
    o.postgresCreditLanes = s.postgresCreditLanes;
    o.postgresLockTimeoutMs = s.postgresLockTimeoutMs;
    o.postgresStatementTimeoutMs = s.postgresStatementTimeoutMs;
    return o;
}

LedgerRules LedgerRulesOf(const Settings& s) {
    LedgerRules r;
    r.idempotencyRetentionSeconds = s.idempotencyRetentionSeconds;
    r.registrationsPerAddressPerHour = s.registrationsPerAddressPerHour;
    r.loginsPerAddressPerMinute = s.loginsPerAddressPerMinute;
    r.redemptionsPerPayoutNumberPerDay = s.redemptionsPerPayoutNumberPerDay;
    r.redeemMinimum = s.redeemMinimum;
    r.lockoutFailures = s.lockoutFailures;
    r.lockoutSeconds = s.lockoutSeconds;
    return r;
}

}  // namespace Server
