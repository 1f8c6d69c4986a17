#pragma once
// The SQLite store: one writer thread takes every unit of work waiting and commits them in one
// transaction (group commit: one fsync for many requests), each unit in its own savepoint; a
// flusher thread makes each committed batch durable (fdatasync of the WAL) and only then answers
// it, while the writer already runs the next batch (see RunFlusher for why that is safe); a
// few reader threads with their own connections (WAL lets them read while the writer writes);
// a checkpointer thread copies the WAL back into the file, off the writer's path (only when the
// WAL has grown long does the writer copy the last frames itself: see CatchUpWal). The replay
// keys are found through an index in memory (ReplayKeys), kept in step with the table.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "server/replay_keys.hpp"
#include "server/sqlite_db.hpp"
#include "server/store.hpp"
#include "server/work_queue.hpp"

namespace Server {

class SqliteStore : public Store {
public:
    /// Opens (creating or migrating) the file; throws DbError.
    SqliteStore(std::string path, const StoreOptions& options);
    ~SqliteStore() override;

    void Submit(Mode mode, Unit unit, Finish finish) override;
    std::string Describe() const override { return "sqlite:" + path_; }
    ReplayKeys* replayKeys() override { return &replayKeys_; }
    std::size_t QueueDepth() override { return writes_.size(); }

private:
    void RunWriter();
    // Runs the `finish` of every unit of a committed (or failed) batch, here or through
    // options_.handOut.
    void HandOut(std::vector<StoreJob> batch, std::vector<std::optional<Reply>> failures);
    void RunFlusher();
    // The writer's side of the flusher: hands a batch over to be flushed and answered.
    void HandToFlusher(std::vector<StoreJob> batch, std::vector<std::optional<Reply>> failures, bool committed);
    bool SyncLog();
    bool Recover(SqliteDb& db);
    // Answers a read once every commit it may have seen (up to number `seen`) is on disk.
    void AnswerAfterFlush(long long seen, StoreJob& job, std::optional<Reply>& failure);
    void RunReader();
    void RunCheckpointer();
    static int OnWalCommit(void* store, sqlite3* db, const char* name, int pages);
    void CatchUpWal(SqliteDb& db);
    std::string path_;
    StoreOptions options_;
    std::unique_ptr<SqliteDb> writer_;
    WorkQueue writes_, reads_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> walPages_{0};  // frames in the WAL at the last commit, taken by the checkpointer
    int walLength_ = 0;             // the same, kept for the writer
    std::chrono::steady_clock::time_point nextCatchUp_;
    std::atomic<bool> catchingUp_{false};  // the writer is about to copy the last frames itself
    ReplayKeys replayKeys_;
    long long dataVersion_ = 0;  // the writer's PRAGMA data_version when the index was last in step
    int walFd_ = -1;  // the write-ahead log, for the flusher's fdatasync

    // Between the writer, the flusher and the readers.
    struct Flushing {
        std::vector<StoreJob> jobs;
        std::vector<std::optional<Reply>> failures;
        bool committed = false;
        long long number = 0;  // committed_ after this batch
    };
    struct Deferred {
        long long seen = 0;
        StoreJob job;
        std::optional<Reply> failure;
    };
    std::atomic<long long> committed_{0};    // batches whose COMMIT has begun
    std::atomic<bool> flushBusy_{false};     // batches handed over and not yet flushed
    std::atomic<bool> recovering_{false};    // a flush failed: no commit counts until Recover succeeds
    std::mutex flushMutex_;
    std::condition_variable flushWake_;
    std::vector<Flushing> pending_;          // under flushMutex_
    std::vector<Deferred> deferred_;         // under flushMutex_
    long long flushed_ = 0;                  // under flushMutex_: batches up to this number are answered
    bool writerDone_ = false;                // under flushMutex_
    std::vector<std::thread> threads_;
};

}  // namespace Server
