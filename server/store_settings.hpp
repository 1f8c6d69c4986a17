#pragma once
// The parts of the settings file that the store and the ledger take.
#include "server/ledger.hpp"
#include "server/settings.hpp"
#include "server/store.hpp"

namespace Server {

StoreOptions StoreOptionsOf(const Settings& s);
LedgerRules LedgerRulesOf(const Settings& s);

}  // namespace Server
