/*
 * Chooses the SQLite or PostgreSQL classes by the prefix of the URL and throws on any other. The
 * store and the ledger are chosen by separate tests, so both calls need the same URL or the ledger
 * would speak the wrong dialect.
 */
#include "server/open_store.hpp"

#include "server/pg_ledger.hpp"
#include "server/pg_store.hpp"
#include "server/sqlite_ledger.hpp"
#include "server/sqlite_store.hpp"

namespace Server {

namespace {
bool IsSqlite(const std::string& url) { return url.rfind("sqlite:", 0) == 0; }
bool IsPostgres(const std::string& url) { return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0; }
// The URL is redacted because it may carry a password and this message gets printed.
DbError UnknownDatabase(const std::string& url) {
    return DbError("unknown database '" + RedactUrl(url) + "': use sqlite:PATH or postgresql://...");
}
}  // namespace

std::unique_ptr<Store> OpenStore(const std::string& url, const StoreOptions& options) {
    // Dropping the seven characters of "sqlite:" leaves the path: "sqlite:data/a.db" opens
    // "data/a.db".
    if (IsSqlite(url)) return std::make_unique<SqliteStore>(url.substr(7), options);
    if (IsPostgres(url)) return std::make_unique<PgStore>(url, options);
    throw UnknownDatabase(url);
}

std::unique_ptr<Ledger> OpenLedger(const std::string& url, Store& store, const LedgerRules& rules) {
    if (IsSqlite(url)) return std::make_unique<SqliteLedger>(store, rules);
    if (IsPostgres(url)) return std::make_unique<PgLedger>(store, rules);
    throw UnknownDatabase(url);
}

}  // namespace Server
