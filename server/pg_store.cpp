#include "server/pg_store.hpp"

#include <map>
#include <memory>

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
Reply Failed() { return {500, R"({"status":"error","errorCode":5000,"message":"storage failure"})"}; }
}  // namespace

PgDb::PgDb(const std::string& url) {
    conn_ = PQconnectdb(url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw DbError("cannot connect to PostgreSQL: " + msg);
    }
    PQclear(PQexec(conn_, "SET client_min_messages TO warning"));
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
    PGresult* r = params.empty() && sql.find(';') != std::string::npos
                      ? PQexec(conn_, sql.c_str())
                      : PQexecParams(conn_, Numbered(sql).c_str(), static_cast<int>(params.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0);
    ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        DbError e(std::string("SQL error: ") + PQresultErrorMessage(r));
        e.uniqueViolation = state && std::string(state) == "23505";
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

PgStore::PgStore(std::string url) : url_(std::move(url)) {
    PgDb& db = Connection();
    // Several servers may start at once: the schema is made under an advisory lock.
    db.Exec("SELECT pg_advisory_lock(7342001)");
    db.Exec(kSchema);
    db.Exec("SELECT pg_advisory_unlock(7342001)");
}

PgDb& PgStore::Connection() {
    thread_local std::map<std::string, std::unique_ptr<PgDb>> connections;
    auto& db = connections[url_];
    if (!db) db = std::make_unique<PgDb>(url_);
    return *db;
}

void PgStore::Write(Work work, Done done) {
    Reply reply;
    try {
        PgDb& db = Connection();
        db.Exec("BEGIN");
        try {
            reply = work(db);
            db.Exec("COMMIT");
        } catch (const Refusal& r) {
            db.Exec("ROLLBACK");
            reply = r.reply;
        } catch (...) {
            db.Exec("ROLLBACK");
            throw;
        }
    } catch (const std::exception&) {
        reply = Failed();
    }
    done(std::move(reply));
}

Reply PgStore::Read(const Work& work) {
    try {
        return work(Connection());
    } catch (const Refusal& r) {
        return r.reply;
    } catch (const std::exception&) {
        return Failed();
    }
}

}  // namespace Server
