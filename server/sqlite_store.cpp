#include "server/sqlite_store.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "server/schema.hpp"

namespace Server {

namespace {
constexpr std::size_t kMaxBatch = 512;
constexpr int kReaders = 2;
constexpr int kWriterCachePages = 16000;  // about 64 MB of 4 KiB pages: the accounts stay in memory
constexpr int kCheckpointPages = 1000;    // a WAL this long is copied back at once, not on the next tick
constexpr int kWalRestartPages = 4000;    // a WAL this long is caught up by the writer (see CatchUpWal)
constexpr auto kCatchUpPause = std::chrono::milliseconds(10);
constexpr int kCatchUpTries = 50;  // 1 ms apart: a pass of the checkpointer takes a few

void RollbackUnit(SqliteDb& db) {
    db.Exec("ROLLBACK TO unit");
    db.Exec("RELEASE unit");
}

// Adds the replay keys of the rows after the last one the index is in step with: all of them at
// start, and then those that another process (a second server on the same file) committed.
// Straight through SQLite's own calls, without a Row per key: a day's file holds millions.
void TakeReplayKeys(SqliteDb& db, ReplayKeys& keys) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.handle(), "SELECT seq, account_key, endpoint, idem_key FROM idempotency WHERE seq > ? ORDER BY seq", -1,
                           &raw, nullptr) != SQLITE_OK)
        throw DbError(std::string("reading the replay keys: ") + sqlite3_errmsg(db.handle()));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> select(raw, sqlite3_finalize);
    long long last = keys.Synced();
    sqlite3_bind_int64(raw, 1, last);
    auto text = [raw](int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));  // before its length
        return std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, column)));
    };
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        last = sqlite3_column_int64(raw, 0);
        keys.Add(keys.Hash(sqlite3_column_int64(raw, 1), text(2), text(3)), last);
    }
    if (step != SQLITE_DONE) throw DbError(std::string("reading the replay keys: ") + sqlite3_errmsg(db.handle()));
    keys.MarkSynced(last);
}

// At the start of a batch, with the write lock held: data_version changes when another
// connection has committed since it was last read, and only then is the table looked at.
long long DataVersion(SqliteDb& db) { return AsInt((*db.QueryOne("PRAGMA data_version"))[0]); }

void CatchUpReplayKeys(SqliteDb& db, ReplayKeys& keys, long long& dataVersion) {
    long long now = DataVersion(db);
    if (now == dataVersion) return;
    TakeReplayKeys(db, keys);
    dataVersion = now;
}

// Before COMMIT: the largest number given to a replay row so far, if this batch added any.
long long LastReplayRow(SqliteDb& db, const ReplayKeys& keys) {
    if (!keys.AddedSinceSync()) return 0;
    auto row = db.QueryOne("SELECT seq FROM sqlite_sequence WHERE name = 'idempotency'");
    return row ? AsInt((*row)[0]) : 0;
}
}  // namespace

int SqliteStore::OnWalCommit(void* store, sqlite3*, const char*, int pages) {
    auto* self = static_cast<SqliteStore*>(store);
    self->walPages_.store(pages, std::memory_order_relaxed);
    self->walLength_ = pages;  // the hook runs in the writer's commit, on the writer thread
    return SQLITE_OK;
}

// SQLite starts the WAL again from its beginning only when a write transaction begins while every
// frame has been copied back. Under writes that never pause, the checkpointer always finishes a
// little behind the last commit, and the file would grow for as long as the load lasts (by about
// 70 MB a second under a load test of keyed credits). Past kWalRestartPages the writer copies the
// last frames itself between two transactions, which lets the next one start the log afresh.
// Usually only a few frames are left by then. Meanwhile the checkpointer starts no new pass, and
// one already running (the checkpoint is SQLITE_BUSY) is waited for. A reader still on old frames
// keeps the log from starting again; the writer then tries again a little later.
void SqliteStore::CatchUpWal(SqliteDb& db) {
    if (walLength_ < kWalRestartPages) return;
    auto now = std::chrono::steady_clock::now();
    if (now < nextCatchUp_) return;
    catchingUp_ = true;
    for (int i = 0; i < kCatchUpTries; ++i) {
        if (sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_BUSY) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    catchingUp_ = false;
    nextCatchUp_ = now + kCatchUpPause;
}

SqliteStore::SqliteStore(std::string path, const StoreOptions& options)
    : path_(std::move(path)),
      options_(options),
      writes_(static_cast<std::size_t>(options.queueLimit)),
      reads_(static_cast<std::size_t>(options.queueLimit)) {
    try {
        writer_ = std::make_unique<SqliteDb>(path_, options_.sqliteBusyTimeoutMs, kWriterCachePages);
        CreateOrMigrate(*writer_);
        // Read before the keys: a commit of another process after it is taken at the first batch.
        dataVersion_ = DataVersion(*writer_);
        TakeReplayKeys(*writer_, replayKeys_);
    } catch (const DbError& e) {
        throw DbError(std::string("the database ") + path_ + " cannot be used: " + e.what() +
                      " (the file and its folder must be writable, with room to grow)");
    }
    // Checkpoints run on their own thread; the hook replaces SQLite's automatic checkpoint,
    // which would otherwise run inside a commit on the writer.
    sqlite3_wal_hook(writer_->handle(), OnWalCommit, this);
    // Named, so that top and perf show which thread is which.
    threads_.emplace_back([this] {
        pthread_setname_np(pthread_self(), "m3-sql-writer");
        RunWriter();
    });
    for (int i = 0; i < kReaders; ++i)
        threads_.emplace_back([this] {
            pthread_setname_np(pthread_self(), "m3-sql-reader");
            RunReader();
        });
    threads_.emplace_back([this] {
        pthread_setname_np(pthread_self(), "m3-sql-checkpt");
        RunCheckpointer();
    });
}

SqliteStore::~SqliteStore() {
    stopping_ = true;
    writes_.Stop();
    reads_.Stop();
    for (auto& t : threads_) t.join();
}

void SqliteStore::Submit(Mode mode, Unit unit, Finish finish) {
    StoreJob job{mode, std::move(unit), std::move(finish)};
    if (!(mode == Mode::Read ? reads_ : writes_).Push(job)) RefuseBusy(job);
}

namespace {
enum class BatchEnd { Committed, RolledBack, Retry };

// Runs a batch in one transaction. Write units run in savepoints of their own, so that a refused
// or failed one rolls back alone. Statement units leave nothing changed when they refuse and run
// without one (unless `savepointEach`); when one of them fails in another way, what it left
// half done cannot be told apart from the others' work: the whole batch is rolled back and
// Retry asks for a second run with a savepoint for every unit.
BatchEnd RunBatch(SqliteDb& db, ReplayKeys& keys, long long& dataVersion, std::vector<StoreJob>& batch,
                  std::vector<std::optional<Reply>>& failures, bool savepointEach) {
    failures.assign(batch.size(), std::nullopt);
    bool retry = false;
    try {
        db.Exec("BEGIN IMMEDIATE");
        CatchUpReplayKeys(db, keys, dataVersion);
        for (std::size_t i = 0; i < batch.size() && !retry; ++i) {
            bool own = savepointEach || batch[i].mode != Store::Mode::Statement;
            if (own) db.Exec("SAVEPOINT unit");
            try {
                batch[i].unit(db);
                if (own) db.Exec("RELEASE unit");
            } catch (const Refusal& r) {
                if (own) RollbackUnit(db);
                failures[i] = r.reply;
            } catch (...) {
                if (!own) {
                    retry = true;
                    break;
                }
                RollbackUnit(db);
                failures[i] = Store::FailureOf(batch[i].mode);
            }
        }
        if (!retry) {
            long long lastReplay = LastReplayRow(db, keys);
            db.Exec("COMMIT");
            if (lastReplay) keys.MarkSynced(lastReplay);
            return BatchEnd::Committed;
        }
    } catch (...) {
    }
    try {
        db.Exec("ROLLBACK");
    } catch (...) {
    }
    return retry ? BatchEnd::Retry : BatchEnd::RolledBack;
}
}  // namespace

void SqliteStore::RunWriter() {
    SqliteDb& db = *writer_;
    std::vector<std::optional<Reply>> failures;
    for (;;) {
        std::vector<StoreJob> batch = writes_.Take(kMaxBatch);
        if (batch.empty()) return;
        CatchUpWal(db);
        BatchEnd end = RunBatch(db, replayKeys_, dataVersion_, batch, failures, false);
        if (end == BatchEnd::Retry) end = RunBatch(db, replayKeys_, dataVersion_, batch, failures, true);
        // Answers go out only once the batch is on disk. A batch whose commit failed may still be
        // on disk (an fsync that failed after the frames were written): its outcome is unknown.
        if (end != BatchEnd::Committed)
            for (std::size_t i = 0; i < batch.size(); ++i) failures[i] = Store::FailureOf(batch[i].mode);
        HandOut(std::move(batch), std::move(failures));
        failures = {};
    }
}

namespace {
// Answers every unit of a batch or part: `failures[i]` where unit i failed, else its success.
void FinishAll(std::vector<StoreJob>& jobs, std::vector<std::optional<Reply>>& failures) {
    for (std::size_t i = 0; i < jobs.size(); ++i) FinishJob(jobs[i], failures[i] ? &*failures[i] : nullptr);
}
}  // namespace

void SqliteStore::HandOut(std::vector<StoreJob> batch, std::vector<std::optional<Reply>> failures) {
    if (!options_.handOut || batch.empty()) return FinishAll(batch, failures);
    struct Part {
        std::vector<StoreJob> jobs;
        std::vector<std::optional<Reply>> failures;
    };
    std::size_t parts = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(1, options_.handOutParts)), 1, batch.size());
    std::size_t per = (batch.size() + parts - 1) / parts;
    for (std::size_t from = 0; from < batch.size(); from += per) {
        auto part = std::make_shared<Part>();
        std::size_t to = std::min(batch.size(), from + per);
        part->jobs.assign(std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(from)),
                          std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(to)));
        part->failures.assign(std::make_move_iterator(failures.begin() + static_cast<std::ptrdiff_t>(from)),
                              std::make_move_iterator(failures.begin() + static_cast<std::ptrdiff_t>(to)));
        try {
            options_.handOut([part] { FinishAll(part->jobs, part->failures); });
        } catch (...) {
            FinishAll(part->jobs, part->failures);  // nowhere to hand them (out of memory): answered here
        }
    }
}

void SqliteStore::RunReader() {
    std::unique_ptr<SqliteDb> db;
    for (;;) {
        std::vector<StoreJob> jobs = reads_.Take(1);
        if (jobs.empty()) return;
        StoreJob& job = jobs.front();
        std::optional<Reply> failure;
        try {
            if (!db) db = std::make_unique<SqliteDb>(path_, options_.sqliteBusyTimeoutMs);
            job.unit(*db);
        } catch (const Refusal& r) {
            failure = r.reply;
        } catch (...) {
            // A connection that failed (the file gone, no fd left) is opened afresh next time.
            db.reset();
            failure = StorageFailure();  // a read: nothing was changed
        }
        FinishJob(job, failure ? &*failure : nullptr);
    }
}

void SqliteStore::RunCheckpointer() {
    std::unique_ptr<SqliteDb> db;
    while (!stopping_) {
        for (int i = 0; i < 20 && !stopping_ && (walPages_.load(std::memory_order_relaxed) < kCheckpointPages || catchingUp_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (catchingUp_ || walPages_.exchange(0) == 0) continue;
        try {
            if (!db) db = std::make_unique<SqliteDb>(path_, options_.sqliteBusyTimeoutMs);
            db->Query("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (...) {
            db.reset();  // tried again after the next commit
        }
    }
}

}  // namespace Server
