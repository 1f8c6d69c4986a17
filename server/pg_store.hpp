#pragma once
// The PostgreSQL store, for several server processes sharing one database: each unit of work is
// its own transaction on the calling thread's connection; the units lock the account row they
// change first, so concurrent requests for one account run one after the other.
#include <libpq-fe.h>

#include <string>

#include "server/db.hpp"
#include "server/store.hpp"

namespace Server {

class PgDb : public Db {
public:
    explicit PgDb(const std::string& url);
    ~PgDb() override;
    PgDb(const PgDb&) = delete;
    PgDb& operator=(const PgDb&) = delete;
    void Exec(const std::string& sql, const std::vector<Value>& params = {}) override;
    std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params = {}) override;
    long long Changes() override { return changes_; }

private:
    PGresult* Run(const std::string& sql, const std::vector<Value>& params);
    PGconn* conn_ = nullptr;
    long long changes_ = 0;
};

class PgStore : public Store {
public:
    explicit PgStore(std::string url);
    void Write(Work work, Done done) override;
    Reply Read(const Work& work) override;

private:
    PgDb& Connection();
    std::string url_;
};

}  // namespace Server
