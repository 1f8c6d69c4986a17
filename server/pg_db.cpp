#include "server/pg_db.hpp"

#include <string>
#include <vector>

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
    PQclear(pipe_.error);
    if (conn_) PQfinish(conn_);
}

namespace {
// The parameters as text (null for a NULL), kept alive in `text` while `values` points into it.
void AsTextParams(const std::vector<Value>& params, std::vector<std::string>& text, std::vector<const char*>& values) {
    text.resize(params.size());
    values.resize(params.size());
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
}

std::vector<Row> RowsOf(PGresult* r) {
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
    return rows;
}
}  // namespace

const std::string* PgDb::Prepared(const std::string& sql, PGresult*& failed) {
    // Every statement is prepared once per connection: the plan is made once, and each later
    // use sends only the values.
    auto it = prepared_.find(sql);
    if (it != prepared_.end()) return &it->second;
    std::string name = "s" + std::to_string(prepared_.size());
    PGresult* p = PQprepare(conn_, name.c_str(), Numbered(sql).c_str(), 0, nullptr);
    if (PQresultStatus(p) != PGRES_COMMAND_OK) {
        failed = p;
        return nullptr;
    }
    PQclear(p);
    return &prepared_.emplace(sql, name).first->second;
}

void PgDb::Fail(PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    DbError e(std::string("SQL error: ") + (r && *PQresultErrorMessage(r) ? PQresultErrorMessage(r) : PQerrorMessage(conn_)));
    e.uniqueViolation = state && std::string(state) == "23505";
    e.state = state ? state : "";
    e.connectionLost = PQstatus(conn_) != CONNECTION_OK;
    PQclear(r);
    throw e;
}

PGresult* PgDb::Run(const std::string& sql, const std::vector<Value>& params) {
    std::vector<std::string> text;
    std::vector<const char*> values;
    AsTextParams(params, text, values);
    PGresult* r = nullptr;
    if (params.empty() && sql.find(';') != std::string::npos) {
        r = PQexec(conn_, sql.c_str());
    } else if (const std::string* name = Prepared(sql, r)) {
        r = PQexecPrepared(conn_, name->c_str(), static_cast<int>(params.size()), values.data(), nullptr, nullptr, 0);
    }
    ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) Fail(r);
    const char* tuples = PQcmdTuples(r);
    changes_ = tuples && *tuples ? std::stoll(tuples) : 0;
    return r;
}

std::vector<Row> PgDb::QueryCommitted(const std::string& sql, const std::vector<Value>& params, bool& ran) {
    std::vector<Row> rows = StartCommitted(sql, params, ran);
    FinishCommitted();
    return rows;
}

std::vector<Row> PgDb::StartCommitted(const std::string& sql, const std::vector<Value>& params, bool& ran) {
    ran = false;
    PGresult* failed = nullptr;
    const std::string* name = Prepared(sql, failed);
    if (!name) Fail(failed);
    std::vector<std::string> text;
    std::vector<const char*> values;
    AsTextParams(params, text, values);
    if (PQenterPipelineMode(conn_) != 1) Fail(nullptr);
    pipe_ = Pipeline{};
    // The flush request makes the server send the statement's results before it runs the
    // COMMIT, so that they arrive while the commit's WAL is flushed.
    bool sent = PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                PQsendQueryPrepared(conn_, name->c_str(), static_cast<int>(params.size()), values.data(), nullptr, nullptr, 0) == 1 &&
                PQsendFlushRequest(conn_) == 1 &&
                PQsendQueryParams(conn_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 && PQpipelineSync(conn_) == 1;
    if (sent) ReadPipeline(2);
    ran = pipe_.statementOk;
    if (sent && pipe_.statementOk && !pipe_.error) return std::move(pipe_.rows);
    EndPipeline(sent);
    return {};  // not reached: a pipeline that failed before its commit throws
}

void PgDb::FinishCommitted() { EndPipeline(true); }

void PgDb::ReadPipeline(int until) {
    // Results come in the order sent: BEGIN's, the statement's, COMMIT's (or "aborted" for
    // those skipped after a failure), then the end of the pipeline.
    while (!pipe_.synced && pipe_.read < until) {
        PGresult* r = PQgetResult(conn_);
        if (!r) {
            if (PQstatus(conn_) != CONNECTION_OK) return;
            continue;  // the end of one statement's results
        }
        ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            pipe_.synced = true;
            return;
        }
        bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        int k = pipe_.read++;
        if (ok && k == 1) {
            pipe_.rows = RowsOf(r);
            pipe_.statementOk = true;
        }
        if (ok && k == 2) pipe_.committed = true;
        if (!ok && !pipe_.error)
            pipe_.error = r;
        else
            PQclear(r);
    }
}

void PgDb::EndPipeline(bool sent) {
    // Every result up to the pipeline's end is read, so that the connection is left idle; the
    // first failure among them is the one reported.
    if (sent) ReadPipeline(4);
    PGresult* error = pipe_.error;
    pipe_.error = nullptr;
    if (!sent || !pipe_.synced || PQexitPipelineMode(conn_) != 1) {
        // The connection is in no state to be used again: closed, so that it is seen as lost.
        PQclear(error);
        DbError e(std::string("SQL error: ") + PQerrorMessage(conn_));
        e.connectionLost = true;
        PQfinish(conn_);
        conn_ = nullptr;
        throw e;
    }
    if (pipe_.committed && !error) return;
    if (!pipe_.statementOk && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        PGresult* back = PQexec(conn_, "ROLLBACK");
        PQclear(back);
    }
    Fail(error);
}

void PgDb::Exec(const std::string& sql, const std::vector<Value>& params) { PQclear(Run(sql, params)); }

std::vector<Row> PgDb::Query(const std::string& sql, const std::vector<Value>& params) {
    PGresult* r = Run(sql, params);
    std::vector<Row> rows = RowsOf(r);
    PQclear(r);
    return rows;
}

}  // namespace Server
