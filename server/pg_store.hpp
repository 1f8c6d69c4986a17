#pragma once
// The PostgreSQL store, for several server processes sharing one database: a bounded pool of
// connections, each used by its own thread, so that a query that waits (a locked row, a slow
// disk, a restarting server) holds a pool thread and never a network thread. Credits have lanes
// of their own besides the pool (a quarter of its size, at least one), where many share one
// transaction (see PgCreditGroups). Each other write unit is one transaction; units lock the account row they change first, so concurrent requests for
// one account run one after the other. A lost connection is opened again on its next use.
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/db.hpp"
#include "server/store.hpp"
#include "server/work_queue.hpp"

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
    long long Changes() override { return changes_; }
    bool postgres() const override { return true; }
    /// False once the server closed the connection.
    bool Usable() const { return PQstatus(conn_) == CONNECTION_OK; }
    /// Usable(), after reading what the server may have sent meanwhile (a restarting server
    /// says goodbye), so that a dead connection is found before a statement is sent on it.
    bool StillUp() { return PQconsumeInput(conn_) == 1 && Usable(); }

private:
    PGresult* Run(const std::string& sql, const std::vector<Value>& params);
    PGconn* conn_ = nullptr;
    long long changes_ = 0;
    std::unordered_map<std::string, std::string> prepared_;  // SQL -> statement name
};

class PgCreditGroups;

class PgStore : public Store {
public:
    /// Connects once to create or migrate the tables; throws DbError.
    PgStore(std::string url, const StoreOptions& options);
    ~PgStore() override;
    void Submit(Mode mode, Unit unit, Finish finish) override;
    std::string Describe() const override;
    std::size_t QueueDepth() override;
    /// The lanes that run credits many to a transaction; null with a pool of one connection
    /// (a command of the admin tool), where a credit is a unit of its own.
    PgCreditGroups* creditGroups() { return credits_.get(); }

private:
    void RunWorker();
    std::string url_;
    StoreOptions options_;
    WorkQueue jobs_;
    std::vector<std::thread> threads_;
    std::unique_ptr<PgCreditGroups> credits_;
};

/// The URL without user name and password, for logs.
std::string RedactUrl(const std::string& url);

}  // namespace Server
