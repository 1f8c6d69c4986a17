#pragma once
// Opens the database a URL names, and the ledger that speaks its dialect: the one place that
// knows both kinds.
#include <memory>
#include <string>

#include "server/ledger.hpp"
#include "server/store.hpp"

namespace Server {

/// Opens "sqlite:PATH" or "postgresql://..." (creating or migrating the tables); throws DbError.
std::unique_ptr<Store> OpenStore(const std::string& url, const StoreOptions& options = {});
/// The ledger on `store`, opened by OpenStore from the same `url`.
std::unique_ptr<Ledger> OpenLedger(const std::string& url, Store& store, const LedgerRules& rules);

}  // namespace Server
