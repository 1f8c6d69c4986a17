#pragma once
// The SQLite store: one writer thread that takes every unit of work waiting and commits them in
// one transaction (group commit: one fsync for many requests), each unit in its own savepoint;
// readers use a connection per thread (WAL lets them read while the writer writes).
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "server/sqlite_db.hpp"
#include "server/store.hpp"

namespace Server {

class SqliteStore : public Store {
public:
    explicit SqliteStore(std::string path);
    ~SqliteStore() override;

    void Write(Work work, Done done) override;
    Reply Read(const Work& work) override;

private:
    void Run();
    struct Job {
        Work work;
        Done done;
    };
    std::string path_;
    std::unique_ptr<SqliteDb> writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace Server
