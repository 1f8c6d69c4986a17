#include "server/schema.hpp"

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "server/pg_credit_functions.hpp"

namespace Server {

namespace {

// Beans are kept in hundredths, as integers, so that sums are exact. Accounts are referred to
// by an integer key: the ledger and the daily totals are the tables that grow with every
// credit, and a text id of 32 characters in each of their rows (and index) is most of a page
// write. @KEY@ and @NOROWID@ are the two spellings that differ between SQLite and PostgreSQL.
const char* const kTables = R"sql(
CREATE TABLE accounts (
    account_key @KEY@,
    id TEXT NOT NULL UNIQUE,
    account_number TEXT NOT NULL UNIQUE,
    username TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    email TEXT NOT NULL DEFAULT '',
    payment_method TEXT NOT NULL DEFAULT '',
    payment_account TEXT NOT NULL DEFAULT '',
    serve_ads INTEGER NOT NULL DEFAULT 1,
    failed_logins INTEGER NOT NULL DEFAULT 0,
    first_failure_at BIGINT NOT NULL DEFAULT 0,
    locked_until BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL
);
@BALANCES@
CREATE TABLE ledger (
    account_key BIGINT NOT NULL REFERENCES accounts(account_key),
    kind TEXT NOT NULL,
    amount BIGINT NOT NULL,
    day TEXT NOT NULL,
    reference TEXT NOT NULL DEFAULT '',
    created_at BIGINT NOT NULL
);
CREATE TABLE redemptions (
    seq @KEY@,
    public_id TEXT NOT NULL UNIQUE,
    account_key BIGINT NOT NULL REFERENCES accounts(account_key),
    points BIGINT NOT NULL,
    amount DOUBLE PRECISION NOT NULL,
    currency TEXT NOT NULL,
    payment_method TEXT NOT NULL,
    payment_account TEXT NOT NULL,
    status TEXT NOT NULL,
    sender TEXT NOT NULL DEFAULT '',
    completed_at TEXT NOT NULL DEFAULT '',
    created_at BIGINT NOT NULL
);
CREATE INDEX redemptions_of_account ON redemptions(account_key, seq);
@DAILY@
CREATE TABLE rate_limits (
    scope TEXT NOT NULL,
    subject TEXT NOT NULL,
    window_start BIGINT NOT NULL,
    hits BIGINT NOT NULL,
    PRIMARY KEY (scope, subject, window_start)
)@NOROWID@;
CREATE TABLE payout_changes (
    account_key BIGINT NOT NULL REFERENCES accounts(account_key),
    old_method TEXT NOT NULL,
    old_account TEXT NOT NULL,
    new_method TEXT NOT NULL,
    new_account TEXT NOT NULL,
    source TEXT NOT NULL,
    changed_at BIGINT NOT NULL
);
@STREAMS@
@LOGINS@
CREATE TABLE schema_version (version INTEGER NOT NULL);
CREATE TABLE list_version (v BIGINT NOT NULL);
INSERT INTO list_version (v) VALUES (0);
)sql";

// The balances, apart from the accounts: every credit changes one, and an account's row (with
// its password hash and payout details) is more than ten times as wide. Credits spread over many
// accounts then write a few pages of balances per commit instead of one page of accounts each,
// and with WAL every page written is a page synced.
const char* const kBalancesTable = R"sql(
CREATE TABLE balances (
    account_key BIGINT PRIMARY KEY REFERENCES accounts(account_key),
    balance BIGINT NOT NULL DEFAULT 0 CHECK (balance >= 0)
)@NOROWID@;
)sql";

// Each account's credits of a day (UTC), for the daily cap. Ordered by the day first: the totals
// of one day lie together, so that a day's credits touch a few pages of them however many days
// the table holds. Ordered by the account first, every credit of a batch wrote a page of its own
// once there were a few days of rows. The day is its number since 1970-01-01, two bytes where
// its text took ten: a row takes 13 bytes of its page instead of 21.
const char* const kDailyCreditsTable = R"sql(
CREATE TABLE daily_credits (
    epoch_day BIGINT NOT NULL,
    account_key BIGINT NOT NULL,
    total BIGINT NOT NULL,
    PRIMARY KEY (epoch_day, account_key)
)@NOROWID@;
)sql";

// The credit streams: for every installation (stream) that ever credited an account, the highest
// credit sequence number committed. A credit whose number is not above it was counted already,
// however old it is; an account holds one small row per device, never more. Found by its primary
// key; ordered by the account first, so that the streams of one account share a page.
const char* const kCreditStreamsTable = R"sql(
CREATE TABLE credit_streams (
    account_key BIGINT NOT NULL REFERENCES accounts(account_key),
    stream TEXT NOT NULL,
    last_sequence BIGINT NOT NULL,
    PRIMARY KEY (account_key, stream)
)@NOROWID@;
)sql";

// Failed logins per user name tried (an account's or not: both are counted alike) and source
// address, within the lockout window after the last failure (in seconds): a source past the
// threshold waits until blocked_until (in milliseconds) before it may try that name again, and
// the name is locked when several sources are past it.
const char* const kLoginFailuresTable = R"sql(
CREATE TABLE login_failures (
    subject TEXT NOT NULL,
    source TEXT NOT NULL,
    failures BIGINT NOT NULL,
    last_failure_at BIGINT NOT NULL,
    blocked_until BIGINT NOT NULL,
    PRIMARY KEY (subject, source)
)@NOROWID@;
)sql";

// The replay keys. On SQLite their rows are appended in the order they come (AUTOINCREMENT:
// a number is never given twice, so "every row after N" finds the rows of another process), and
// the key is found through the store's index in memory (see ReplayKeys): a B-tree index of
// random keys would take a page write at a random place for every keyed credit. Being in the
// order of their time, the rows expire from the front, without an index of their age.
// PostgreSQL looks the key up by its primary key.
std::string IdempotencyTable(bool postgres) {
    const std::string columns = R"sql(
    account_key BIGINT NOT NULL,
    endpoint TEXT NOT NULL,
    idem_key TEXT NOT NULL,
    body_hash TEXT NOT NULL,
    balance BIGINT NOT NULL,
    serve_ads INTEGER NOT NULL,
    created_at BIGINT NOT NULL)sql";
    if (!postgres) return "CREATE TABLE idempotency (\n    seq INTEGER PRIMARY KEY AUTOINCREMENT," + columns + "\n);";
    return "CREATE TABLE idempotency (" + columns +
           ",\n    PRIMARY KEY (account_key, endpoint, idem_key)\n);\n"
           "CREATE INDEX idempotency_by_age ON idempotency(created_at);";
}

std::string Dialect(const Db& db, std::string sql) {
    auto replace = [&sql](const std::string& from, const std::string& to) {
        for (auto at = sql.find(from); at != std::string::npos; at = sql.find(from, at + to.size())) sql.replace(at, from.size(), to);
    };
    replace("@BALANCES@", kBalancesTable);
    replace("@DAILY@", kDailyCreditsTable);
    replace("@STREAMS@", kCreditStreamsTable);
    replace("@LOGINS@", kLoginFailuresTable);
    replace("@KEY@", db.postgres() ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY");
    replace("@NOROWID@", db.postgres() ? "" : " WITHOUT ROWID");
    return sql;
}

void CreateTables(Db& db) {
    db.Exec(Dialect(db, kTables));
    db.Exec(IdempotencyTable(db.postgres()));
}

// A SQLite file whose replay keys are in an earlier layout (keyed by the key, with or without a
// rowid) gets the current one; the keys, their answers and their times are kept, oldest first.
void RebuildIdempotencyUnlessAppended(Db& db) {
    auto row = db.QueryOne("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'idempotency'");
    if (!row || AsText((*row)[0]).find("AUTOINCREMENT") != std::string::npos) return;
    db.Exec("ALTER TABLE idempotency RENAME TO earlier_idempotency");
    db.Exec("DROP INDEX IF EXISTS idempotency_by_age");
    db.Exec(IdempotencyTable(false));
    db.Exec("INSERT INTO idempotency (account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at) "
            "SELECT account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at FROM earlier_idempotency "
            "ORDER BY created_at");
    db.Exec("DROP TABLE earlier_idempotency");
}

// The day number since 1970-01-01 of a "yyyy-MM-dd" text column.
std::string DayNumberOf(const Db& db, const std::string& column) {
    return db.postgres() ? "(" + column + "::date - DATE '1970-01-01')" : "CAST(julianday(" + column + ") - 2440587.5 AS INTEGER)";
}

// Up to schema 3 the balance was a column of the accounts, and the daily totals were ordered by
// the account first, with the day as its text.
void MoveBalancesOutAndOrderTotalsByDay(Db& db) {
    db.Exec(Dialect(db, kBalancesTable));
    db.Exec("INSERT INTO balances (account_key, balance) SELECT account_key, balance FROM accounts");
    db.Exec("ALTER TABLE accounts DROP COLUMN balance");
    if (db.postgres()) {
        // In place: the order of an index, not of the rows. The old key goes with its column.
        db.Exec("ALTER TABLE daily_credits ADD COLUMN epoch_day BIGINT");
        db.Exec("UPDATE daily_credits SET epoch_day = " + DayNumberOf(db, "day"));
        db.Exec("ALTER TABLE daily_credits ALTER COLUMN epoch_day SET NOT NULL, DROP COLUMN day, "
                "ADD PRIMARY KEY (epoch_day, account_key)");
        return;
    }
    db.Exec("ALTER TABLE daily_credits RENAME TO earlier_daily_credits");
    db.Exec(Dialect(db, kDailyCreditsTable));
    db.Exec("INSERT INTO daily_credits (epoch_day, account_key, total) SELECT " + DayNumberOf(db, "day") +
            ", account_key, total FROM earlier_daily_credits");
    db.Exec("DROP TABLE earlier_daily_credits");
}

// Up to schema 4 there were no credit streams, failed logins were counted in the account's row
// (from any source), and the credit function took no stream.
void AddCreditStreamsAndLoginFailures(Db& db) {
    db.Exec(Dialect(db, kCreditStreamsTable));
    db.Exec(Dialect(db, kLoginFailuresTable));
    if (db.postgres()) db.Exec("DROP FUNCTION IF EXISTS m3_credit(TEXT, TEXT, BIGINT, TEXT, BIGINT, BIGINT, TEXT, TEXT, BIGINT)");
}

bool TableExists(Db& db, const std::string& name) {
    auto row = db.postgres() ? db.QueryOne("SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema() AND tablename = ?", {name})
                             : db.QueryOne("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {name});
    return row && AsInt((*row)[0]) > 0;
}

long long Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Version 1 had text account ids in every table, a sequence number taken as MAX + 1 and the
// whole reply of every keyed request. The old tables are renamed, copied into the new ones and
// dropped. Redemptions keep their order; their numbers are given afresh, because version 1
// could hand out one number twice.
void MigrateFromV1(Db& db) {
    for (const char* t : {"accounts", "ledger", "redemptions", "daily_credits", "idempotency"})
        db.Exec(std::string("ALTER TABLE ") + t + " RENAME TO v1_" + t);
    for (const char* index : {"ledger_by_account_day", "redemptions_by_account", "redemptions_by_seq"})
        db.Exec(std::string("DROP INDEX IF EXISTS ") + index);
    CreateTables(db);
    db.Exec("INSERT INTO accounts (id, account_number, username, password_hash, email, payment_method, payment_account, "
            "serve_ads, failed_logins, first_failure_at, locked_until, created_at) "
            "SELECT id, account_number, username, password_hash, email, payment_method, payment_account, serve_ads, "
            "failed_logins, first_failure_at, locked_until, created_at FROM v1_accounts ORDER BY created_at, id");
    db.Exec("INSERT INTO balances (account_key, balance) SELECT a.account_key, v.balance FROM v1_accounts v "
            "JOIN accounts a ON a.id = v.id");
    db.Exec("INSERT INTO ledger (account_key, kind, amount, day, reference, created_at) "
            "SELECT a.account_key, l.kind, l.amount, l.day, l.reference, l.created_at FROM v1_ledger l "
            "JOIN accounts a ON a.id = l.account_id ORDER BY l.created_at");
    db.Exec("INSERT INTO redemptions (public_id, account_key, points, amount, currency, payment_method, payment_account, "
            "status, sender, completed_at, created_at) "
            "SELECT r.public_id, a.account_key, r.points, r.amount, r.currency, r.payment_method, r.payment_account, r.status, "
            "r.sender, r.completed_at, r.created_at FROM v1_redemptions r JOIN accounts a ON a.id = r.account_id "
            "ORDER BY r.seq, r.created_at, r.public_id");
    db.Exec("INSERT INTO daily_credits (epoch_day, account_key, total) SELECT " + DayNumberOf(db, "d.day") +
            ", a.account_key, d.total FROM v1_daily_credits d JOIN accounts a ON a.id = d.account_id");
    // Only what a replay needs is kept: the balance and serveAds of the first answer. Version 1
    // kept no time; its keys get a full retention window from now.
    long long now = Now();
    for (const Row& r : db.Query("SELECT a.account_key, i.endpoint, i.idem_key, i.body_hash, i.response FROM v1_idempotency i "
                                 "JOIN accounts a ON a.id = i.account_id WHERE i.http = 200")) {
        auto reply = nlohmann::json::parse(AsText(r[4]), nullptr, false);
        if (reply.is_discarded() || !reply.contains("data")) continue;
        const auto& data = reply["data"];
        long long balance = std::llround(data.value("point", 0.0) * 100.0);
        long long serveAds = data.value("serveAds", 1);
        db.Exec("INSERT INTO idempotency (account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {AsInt(r[0]), AsText(r[1]), AsText(r[2]), AsText(r[3]), balance, serveAds, now});
    }
    for (const char* t : {"idempotency", "daily_credits", "ledger", "redemptions", "accounts"})
        db.Exec(std::string("DROP TABLE v1_") + t);
}

}  // namespace

void CreateOrMigrate(Db& db) {
    // SQLite checks foreign keys while tables are renamed and copied; the switch only works
    // outside a transaction.
    if (!db.postgres()) db.Exec("PRAGMA foreign_keys=OFF");
    db.Exec(db.postgres() ? "BEGIN" : "BEGIN IMMEDIATE");
    try {
        if (TableExists(db, "schema_version")) {
            long long version = AsInt((*db.QueryOne("SELECT MAX(version) FROM schema_version"))[0]);
            if (version > kSchemaVersion)
                throw DbError("the database was written by a newer match3-server (schema " + std::to_string(version) +
                              "); run that version or newer");
            if (!db.postgres()) RebuildIdempotencyUnlessAppended(db);
            if (version < 4) MoveBalancesOutAndOrderTotalsByDay(db);
            if (version < 5) AddCreditStreamsAndLoginFailures(db);
            if (version < kSchemaVersion)
                db.Exec("UPDATE schema_version SET version = ?", {static_cast<long long>(kSchemaVersion)});
        } else {
            if (TableExists(db, "accounts"))
                MigrateFromV1(db);
            else
                CreateTables(db);
            db.Exec("INSERT INTO schema_version (version) VALUES (?)", {static_cast<long long>(kSchemaVersion)});
        }
        if (db.postgres())
            for (const char* function : PostgresCreditFunctions()) db.Exec(function);
        db.Exec("COMMIT");
    } catch (...) {
        try {
            db.Exec("ROLLBACK");
        } catch (...) {
        }
        if (!db.postgres()) db.Exec("PRAGMA foreign_keys=ON");
        throw;
    }
    if (!db.postgres()) {
        db.Exec("PRAGMA foreign_keys=ON");
        auto problems = db.Query("PRAGMA foreign_key_check");
        if (!problems.empty()) throw DbError("the database has rows that point at missing accounts; restore it from a backup");
    }
}

}  // namespace Server
