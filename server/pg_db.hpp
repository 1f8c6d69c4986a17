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
    /// QueryCommitted in two halves, for a caller with other work while the commit is flushed:
    /// StartCommitted sends BEGIN, the statement and COMMIT together and returns the statement's
    /// rows as soon as it has run (its row locks are held then, and the COMMIT is on its way);
    /// FinishCommitted waits for the COMMIT. Between the two the connection takes nothing else.
    /// StartCommitted throws DbError when the statement failed (rolled back, nothing kept: `ran`
    /// false) or the connection was lost; FinishCommitted when the commit failed or the
    /// connection was lost meanwhile (the transaction may have been kept).
    std::vector<Row> StartCommitted(const std::string& sql, const std::vector<Value>& params, bool& ran);
    void FinishCommitted();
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
    /// Reads the open pipeline's results until `until` of them were read (BEGIN's 1, the
    /// statement's 2, COMMIT's 3), the pipeline ended or the connection broke.
    void ReadPipeline(int until);
    /// Reads what is left of the pipeline and leaves pipeline mode; returns if the transaction
    /// committed, else throws DbError.
    void EndPipeline(bool sent);
    PGconn* conn_ = nullptr;
    // The pipeline of StartCommitted, until FinishCommitted.
    struct Pipeline {
        int read = 0;  // results read
        bool synced = false, statementOk = false, committed = false;
        PGresult* error = nullptr;  // the first failure
        std::vector<Row> rows;
    } pipe_;
    long long changes_ = 0;
    std::unordered_map<std::string, std::string> prepared_;  // SQL -> statement name
};

/// The URL without user name and password, for logs.
std::string RedactUrl(const std::string& url);

}  // namespace Server
