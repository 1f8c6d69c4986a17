#pragma once
// One connection to PostgreSQL: statements prepared once per connection and run with their
// parameters, the lock and statement time-outs of the settings on every statement.
#include <libpq-fe.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "server/db.hpp"

namespace Server {

class PgDb : public Db {
public:
    /// Connects (3 s at most); throws DbError. The time-outs apply to every statement.
    PgDb(const std::string& url, int lockTimeoutMs, int statementTimeoutMs);
    ~PgDb() override;
    PgDb(const PgDb&) = delete;
    PgDb& operator=(const PgDb&) = delete;
    void Exec(const std::string& sql, const std::vector<Value>& params = {}) override;
    std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params = {}) override;
    /// Runs one statement in a transaction of its own, BEGIN, the statement and COMMIT sent
    /// together (one round trip instead of three). Throws DbError; `ran` tells, then, whether
    /// the statement had succeeded: if not, the transaction was rolled back (nothing was kept);
    /// if so, the commit failed or the connection was lost during it (it may have been kept).
    std::vector<Row> QueryCommitted(const std::string& sql, const std::vector<Value>& params, bool& ran);
    long long Changes() override { return changes_; }
    bool postgres() const override { return true; }
    /// False once the server closed the connection.
    bool Usable() const { return PQstatus(conn_) == CONNECTION_OK; }
    /// Usable(), after reading what the server may have sent meanwhile (a restarting server
    /// says goodbye), so that a dead connection is found before a statement is sent on it.
    bool StillUp() { return PQconsumeInput(conn_) == 1 && Usable(); }

private:
    PGresult* Run(const std::string& sql, const std::vector<Value>& params);
    /// The statement's name, prepared on this connection on its first use; null after a failure (in `failed`).
    const std::string* Prepared(const std::string& sql, PGresult*& failed);
    [[noreturn]] void Fail(PGresult* r);
    PGconn* conn_ = nullptr;
    long long changes_ = 0;
    std::unordered_map<std::string, std::string> prepared_;  // SQL -> statement name
};

/// The URL without user name and password, for logs.
std::string RedactUrl(const std::string& url);

}  // namespace Server
