#include "server/store.hpp"

#include <future>

#include "server/pg_store.hpp"
#include "server/sqlite_store.hpp"

namespace Server {

// Beans are kept in hundredths, as integers, so that sums are exact.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id TEXT PRIMARY KEY,
    account_number TEXT NOT NULL UNIQUE,
    username TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    email TEXT NOT NULL DEFAULT '',
    payment_method TEXT NOT NULL DEFAULT '',
    payment_account TEXT NOT NULL DEFAULT '',
    balance BIGINT NOT NULL DEFAULT 0 CHECK (balance >= 0),
    serve_ads INTEGER NOT NULL DEFAULT 1,
    failed_logins INTEGER NOT NULL DEFAULT 0,
    first_failure_at BIGINT NOT NULL DEFAULT 0,
    locked_until BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS ledger (
    account_id TEXT NOT NULL REFERENCES accounts(id),
    kind TEXT NOT NULL,
    amount BIGINT NOT NULL,
    day TEXT NOT NULL,
    reference TEXT NOT NULL DEFAULT '',
    created_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_by_account_day ON ledger(account_id, day, kind);
CREATE TABLE IF NOT EXISTS redemptions (
    public_id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(id),
    points BIGINT NOT NULL,
    amount DOUBLE PRECISION NOT NULL,
    currency TEXT NOT NULL,
    payment_method TEXT NOT NULL,
    payment_account TEXT NOT NULL,
    status TEXT NOT NULL,
    sender TEXT NOT NULL DEFAULT '',
    completed_at TEXT NOT NULL DEFAULT '',
    created_at BIGINT NOT NULL,
    seq BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS redemptions_by_account ON redemptions(account_id, seq);
CREATE INDEX IF NOT EXISTS redemptions_by_seq ON redemptions(seq);
CREATE TABLE IF NOT EXISTS daily_credits (
    account_id TEXT NOT NULL,
    day TEXT NOT NULL,
    total BIGINT NOT NULL,
    PRIMARY KEY (account_id, day)
);
CREATE TABLE IF NOT EXISTS idempotency (
    account_id TEXT NOT NULL,
    endpoint TEXT NOT NULL,
    idem_key TEXT NOT NULL,
    body_hash TEXT NOT NULL,
    http INTEGER NOT NULL,
    response TEXT NOT NULL,
    PRIMARY KEY (account_id, endpoint, idem_key)
);
)sql";

Reply Store::WriteAndWait(Work work) {
    std::promise<Reply> p;
    auto f = p.get_future();
    Write(std::move(work), [&p](Reply r) { p.set_value(std::move(r)); });
    return f.get();
}

std::unique_ptr<Store> OpenStore(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) return std::make_unique<SqliteStore>(url.substr(7));
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return std::make_unique<PgStore>(url);
    throw DbError("unknown database '" + url + "': use sqlite:PATH or postgresql://...");
}

}  // namespace Server
