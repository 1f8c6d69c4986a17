#include "server/pg_store.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "server/pg_credit_groups.hpp"
#include "server/schema.hpp"

namespace Server {

namespace {
// ? placeholders to $1, $2, ... (no ? appears inside the statements' literals).
std::string Numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}
}  // namespace

std::string RedactUrl(const std::string& url) {
    auto scheme = url.find("://");
    auto at = url.rfind('@');
    if (scheme == std::string::npos || at == std::string::npos || at < scheme) {
        auto query = url.find('?');  // password=... may travel as a parameter
        return query == std::string::npos ? url : url.substr(0, query);
    }
    std::string out = url.substr(0, scheme + 3) + url.substr(at + 1);
    auto query = out.find('?');
    return query == std::string::npos ? out : out.substr(0, query);
}

PgDb::PgDb(const std::string& url, int lockTimeoutMs, int statementTimeoutMs) {
    const char* keys[] = {"dbname", "connect_timeout", nullptr};
    const char* values[] = {url.c_str(), "3", nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        DbError e("cannot connect to PostgreSQL at " + RedactUrl(url) + ": " + msg);
        e.connectionLost = true;
        throw e;
    }
    std::string setup = "SET client_min_messages TO warning; SET lock_timeout = " + std::to_string(lockTimeoutMs) +
                        "; SET statement_timeout = " + std::to_string(statementTimeoutMs) + ";";
    try {
        Exec(setup);
    } catch (...) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PgDb::~PgDb() {
    if (conn_) PQfinish(conn_);
}

PGresult* PgDb::Run(const std::string& sql, const std::vector<Value>& params) {
    std::vector<std::string> text(params.size());
    std::vector<const char*> values(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Value& v = params[i];
        if (std::holds_alternative<std::nullptr_t>(v)) {
            values[i] = nullptr;
            continue;
        }
        if (auto p = std::get_if<long long>(&v))
            text[i] = std::to_string(*p);
        else if (auto d = std::get_if<double>(&v)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", *d);
            text[i] = buf;
        } else
            text[i] = std::get<std::string>(v);
        values[i] = text[i].c_str();
    }
    PGresult* r = nullptr;
    if (params.empty() && sql.find(';') != std::string::npos) {
        r = PQexec(conn_, sql.c_str());
    } else {
        // Every statement is prepared once per connection: the plan is made once, and each
        // later use sends only the values.
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            std::string name = "s" + std::to_string(prepared_.size());
            PGresult* p = PQprepare(conn_, name.c_str(), Numbered(sql).c_str(), 0, nullptr);
            if (PQresultStatus(p) != PGRES_COMMAND_OK) {
                r = p;
            } else {
                PQclear(p);
                it = prepared_.emplace(sql, name).first;
            }
        }
        if (!r)
            r = PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(params.size()), values.data(), nullptr, nullptr, 0);
    }
    ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        DbError e(std::string("SQL error: ") + (r ? PQresultErrorMessage(r) : PQerrorMessage(conn_)));
        e.uniqueViolation = state && std::string(state) == "23505";
        e.state = state ? state : "";
        e.connectionLost = PQstatus(conn_) != CONNECTION_OK;
        PQclear(r);
        throw e;
    }
    const char* tuples = PQcmdTuples(r);
    changes_ = tuples && *tuples ? std::stoll(tuples) : 0;
    return r;
}

void PgDb::Exec(const std::string& sql, const std::vector<Value>& params) { PQclear(Run(sql, params)); }

std::vector<Row> PgDb::Query(const std::string& sql, const std::vector<Value>& params) {
    PGresult* r = Run(sql, params);
    std::vector<Row> rows;
    int n = PQntuples(r), m = PQnfields(r);
    for (int i = 0; i < n; ++i) {
        Row row;
        for (int j = 0; j < m; ++j) {
            if (PQgetisnull(r, i, j)) {
                row.emplace_back(nullptr);
                continue;
            }
            std::string v = PQgetvalue(r, i, j);
            Oid type = PQftype(r, j);
            if (type == 20 || type == 23 || type == 21)  // int8, int4, int2
                row.emplace_back(std::stoll(v));
            else if (type == 701 || type == 700 || type == 1700)
                row.emplace_back(std::stod(v));
            else
                row.emplace_back(std::move(v));
        }
        rows.push_back(std::move(row));
    }
    PQclear(r);
    return rows;
}

PgStore::PgStore(std::string url, const StoreOptions& options)
    : url_(std::move(url)), options_(options), jobs_(static_cast<std::size_t>(options.queueLimit)) {
    PgDb db(url_, options_.postgresLockTimeoutMs, 60000);
    // Several servers may start at once: the schema is made under an advisory lock.
    db.Exec("SELECT pg_advisory_lock(7342001)");
    try {
        CreateOrMigrate(db);
    } catch (...) {
        db.Exec("SELECT pg_advisory_unlock(7342001)");
        throw;
    }
    db.Exec("SELECT pg_advisory_unlock(7342001)");
    for (int i = 0; i < options_.postgresPoolSize; ++i) threads_.emplace_back([this] { RunWorker(); });
    if (options_.postgresPoolSize > 1)
        credits_ = std::make_unique<PgCreditGroups>(url_, options_, std::max(1, options_.postgresPoolSize / 2));
}

std::size_t PgStore::QueueDepth() { return jobs_.size() + (credits_ ? credits_->QueueDepth() : 0); }

PgStore::~PgStore() {
    credits_.reset();
    jobs_.Stop();
    for (auto& t : threads_) t.join();
}

std::string PgStore::Describe() const { return RedactUrl(url_); }

void PgStore::Submit(Mode mode, Unit unit, Finish finish) {
    StoreJob job{mode, std::move(unit), std::move(finish)};
    if (!jobs_.Push(job)) RefuseBusy(job);
}

void PgStore::RunWorker() {
    std::unique_ptr<PgDb> db;
    for (;;) {
        std::vector<StoreJob> jobs = jobs_.Take(1);
        if (jobs.empty()) return;
        StoreJob& job = jobs.front();
        std::optional<Reply> failure;
        // A connection lost before the commit was sent (the database restarted) kept nothing
        // of the unit, so the unit runs once more on a new connection. A failure during the
        // commit itself is not retried, nor a single statement (it commits by itself): either
        // may have happened.
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool committing = job.mode == Mode::Statement;
            failure.reset();
            try {
                if (!db || !db->StillUp())
                    db = std::make_unique<PgDb>(url_, options_.postgresLockTimeoutMs, options_.postgresStatementTimeoutMs);
                // A unit of one statement is atomic by itself: it needs no BEGIN and COMMIT round trips.
                bool transaction = job.mode == Mode::Write;
                if (transaction) db->Exec("BEGIN");
                try {
                    job.unit(*db);
                } catch (...) {
                    if (transaction && db->Usable()) db->Exec("ROLLBACK");
                    throw;
                }
                if (transaction) {
                    committing = true;
                    db->Exec("COMMIT");
                }
                break;
            } catch (const Refusal& r) {
                failure = r.reply;
                break;
            } catch (const DbError& e) {
                // A write that failed may have been committed (a commit whose answer was lost):
                // the client is told to retry with its key, never that nothing happened.
                failure = FailureOf(job.mode);
                bool lost = e.connectionLost || (db && !db->Usable());
                if (lost) db.reset();
                if (!lost || committing) break;
            } catch (...) {
                failure = FailureOf(job.mode);
                if (db && !db->Usable()) db.reset();
                break;
            }
        }
        FinishJob(job, failure ? &*failure : nullptr);
    }
}

}  // namespace Server
