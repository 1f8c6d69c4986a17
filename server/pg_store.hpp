#pragma once
// The PostgreSQL store, for several server processes sharing one database: a bounded pool of
// connections, each used by its own thread, so that a query that waits (a locked row, a slow
// disk, a restarting server) holds a pool thread and never a network thread. Credits have lanes
// of their own besides the pool (`postgresCreditLanes`, else a quarter of its size, at least one;
// two connections each), where many share one transaction (see PgCreditGroups). Each other
// write unit is one transaction; units lock the account row they change first, so concurrent
// requests for one account run one after the other. A lost connection is opened again on its
// next use.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/pg_db.hpp"
#include "server/store.hpp"
#include "server/work_queue.hpp"

namespace Server {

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

}  // namespace Server
