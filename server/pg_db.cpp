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

}  // namespace Server
