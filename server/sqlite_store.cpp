#include "server/sqlite_store.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <functional>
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
        // The writer's commits leave the log unsynced; the flusher syncs it before any answer
        // (see RunFlusher). The log exists once the file has been read in WAL mode, and stays
        // the same file for as long as this connection is open.
        writer_->Exec("PRAGMA synchronous=NORMAL");
        std::string wal = sqlite3_filename_wal(sqlite3_db_filename(writer_->handle(), "main"));
        walFd_ = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
        if (walFd_ < 0) throw DbError("cannot open the write-ahead log " + wal + ": " + std::strerror(errno));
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
    threads_.emplace_back([this] {
        pthread_setname_np(pthread_self(), "m3-sql-flusher");
        RunFlusher();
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
    if (walFd_ >= 0) ::close(walFd_);
}

void SqliteStore::Submit(Mode mode, Unit unit, Finish finish) {
    StoreJob job{mode, std::move(unit), std::move(finish), options_.handOutHome ? options_.handOutHome() : -1};
    if (!(mode == Mode::Read ? reads_ : writes_).Push(job)) RefuseBusy(job);
}

namespace {
enum class BatchEnd { Committed, RolledBack, Retry };

// Runs a batch in one transaction. Write units run in savepoints of their own, so that a refused
// or failed one rolls back alone. Statement units leave nothing changed when they refuse and run
// without one (unless `savepointEach`); when one of them fails in another way, what it left
// half done cannot be told apart from the others' work: the whole batch is rolled back and
// Retry asks for a second run with a savepoint for every unit.
// `more`, when given, is asked after the units run whether to take more into the same
// transaction (it appends them to `batch`); `beforeCommit` runs just before COMMIT and throws to
// roll the batch back instead.
using MoreUnits = std::function<bool(std::vector<StoreJob>&)>;
BatchEnd RunBatch(SqliteDb& db, ReplayKeys& keys, long long& dataVersion, std::vector<StoreJob>& batch,
                  std::vector<std::optional<Reply>>& failures, bool savepointEach, const MoreUnits* more,
                  const std::function<void()>& beforeCommit) {
    failures.assign(batch.size(), std::nullopt);
    bool retry = false;
    try {
        db.Exec("BEGIN IMMEDIATE");
        CatchUpReplayKeys(db, keys, dataVersion);
        std::size_t i = 0;
        do {
            failures.resize(batch.size());
            for (; i < batch.size() && !retry; ++i) {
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
        } while (!retry && more && (*more)(batch));
        if (!retry) {
            long long lastReplay = LastReplayRow(db, keys);
            beforeCommit();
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
    // While the flusher is busy with the batches before, the writer takes the units already
    // waiting into the batch it has open, and commits it once none wait (it never waits for the
    // flusher: a wake-up between the two threads costs more than it saves). The sync of one
    // batch and the statements of the next run side by side.
    MoreUnits more = [this](std::vector<StoreJob>& batch) {
        if (batch.size() >= kMaxBatch || !flushBusy_.load()) return false;
        auto jobs = writes_.TryTake(kMaxBatch - batch.size());
        for (auto& job : jobs) batch.push_back(std::move(job));
        return !jobs.empty();
    };
    // The number is taken before COMMIT makes the batch seen by readers (see AnswerAfterFlush).
    // After a failed flush nothing commits until Recover has made the file whole again.
    std::function<void()> beforeCommit = [this] {
        committed_.fetch_add(1);
        if (recovering_.load()) throw DbError("the log could not be synced");
    };
    for (;;) {
        std::vector<StoreJob> batch = writes_.Take(kMaxBatch);
        if (batch.empty()) break;
        std::vector<std::optional<Reply>> failures;
        BatchEnd end = BatchEnd::RolledBack;
        if (!recovering_.load() || Recover(db)) {
            CatchUpWal(db);
            end = RunBatch(db, replayKeys_, dataVersion_, batch, failures, false, &more, beforeCommit);
            if (end == BatchEnd::Retry) end = RunBatch(db, replayKeys_, dataVersion_, batch, failures, true, nullptr, beforeCommit);
        }
        // A batch whose commit failed may still be on disk (an fsync that failed after the
        // frames were written): its outcome is unknown.
        if (end != BatchEnd::Committed) {
            failures.resize(batch.size());
            for (std::size_t i = 0; i < batch.size(); ++i) failures[i] = Store::FailureOf(batch[i].mode);
        }
        HandToFlusher(std::move(batch), std::move(failures), end == BatchEnd::Committed);
    }
    std::lock_guard<std::mutex> lock(flushMutex_);
    writerDone_ = true;
    flushWake_.notify_all();
}

void SqliteStore::HandToFlusher(std::vector<StoreJob> batch, std::vector<std::optional<Reply>> failures, bool committed) {
    std::lock_guard<std::mutex> lock(flushMutex_);
    pending_.push_back(Flushing{std::move(batch), std::move(failures), committed, committed_.load()});
    flushBusy_ = true;
    flushWake_.notify_all();
}

bool SqliteStore::SyncLog() { return (options_.syncLog ? options_.syncLog(walFd_) : ::fdatasync(walFd_)) == 0; }

// After a failed fdatasync the kernel may have dropped the log's unwritten pages and report the
// next sync as done: a later batch, built on the lost one, would then be answered though the
// log breaks before it. So after a failure nothing commits until a checkpoint has copied every
// committed frame into the database file and synced it (SQLite reads the frames back, syncs the
// log and then the file, and reports any failure); until then batches are answered 5001.
bool SqliteStore::Recover(SqliteDb& db) {
    int log = -1, copied = -1;
    if (sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &copied) != SQLITE_OK || log != copied)
        return false;
    recovering_ = false;
    return true;
}

// Why answering after our own fdatasync of the log is as safe as synchronous=FULL. With
// synchronous=NORMAL in WAL mode SQLite (3.40) writes a commit's frames without syncing them;
// it still syncs the log before a checkpoint copies frames into the database, syncs the
// database before it records them as copied, and syncs the log's new header before the first
// frame when the log starts again from its beginning (which it does only once every frame has
// been copied and synced into the database). So a frame is never overwritten or dropped before
// it is in the database on disk. A batch is answered only after an fdatasync that began after its
// COMMIT returned: its frames, and those of every batch before, are then on disk. The frames of a
// later batch that reach the disk without those before them are discarded by recovery (each
// frame's checksum runs on from the one before), so they cannot stand without them. Readers of
// this process see a commit before it is synced: their answers wait for it (AnswerAfterFlush);
// those of another process on the same file may see it up to one sync early. A batch that
// another batch built on is flushed first (one log, synced in order).
void SqliteStore::RunFlusher() {
    std::unique_lock<std::mutex> lock(flushMutex_);
    for (;;) {
        flushWake_.wait(lock, [this] { return !pending_.empty() || writerDone_; });
        if (pending_.empty()) break;
        std::vector<Flushing> taken = std::move(pending_);
        pending_.clear();
        lock.unlock();
        bool any = std::any_of(taken.begin(), taken.end(), [](const Flushing& f) { return f.committed; });
        bool onDisk = !any || (!recovering_.load() && SyncLog());
        if (!onDisk) recovering_ = true;
        for (auto& f : taken)
            if (f.committed && !onDisk)
                for (std::size_t i = 0; i < f.jobs.size(); ++i) f.failures[i] = Store::FailureOf(f.jobs[i].mode);
        lock.lock();
        flushed_ = taken.back().number;
        if (pending_.empty()) flushBusy_ = false;
        std::vector<Deferred> ready;
        auto from = std::stable_partition(deferred_.begin(), deferred_.end(), [this](const Deferred& d) { return d.seen > flushed_; });
        ready.assign(std::make_move_iterator(from), std::make_move_iterator(deferred_.end()));
        deferred_.erase(from, deferred_.end());
        lock.unlock();
        for (auto& f : taken) HandOut(std::move(f.jobs), std::move(f.failures));
        // A read that saw a batch whose flush failed saw what may not be on disk.
        for (auto& d : ready) {
            if (!onDisk) d.failure = StorageFailure();
            FinishJob(d.job, d.failure ? &*d.failure : nullptr);
        }
        lock.lock();
    }
    std::vector<Deferred> rest = std::move(deferred_);
    deferred_.clear();
    lock.unlock();
    for (auto& d : rest) FinishJob(d.job, d.failure ? &*d.failure : nullptr);
}

void SqliteStore::AnswerAfterFlush(long long seen, StoreJob& job, std::optional<Reply>& failure) {
    {
        std::lock_guard<std::mutex> lock(flushMutex_);
        if (seen > flushed_) {
            deferred_.push_back(Deferred{seen, std::move(job), std::move(failure)});
            return;
        }
    }
    FinishJob(job, failure ? &*failure : nullptr);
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
    std::size_t parts = static_cast<std::size_t>(std::max(1, options_.handOutParts));
    // One part for each home, so that each network thread answers its own connections in one go;
    // the units without one (homes[parts]) are cut into `parts` parts as they come.
    std::vector<std::shared_ptr<Part>> homes(parts + 1);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        int h = batch[i].home;
        std::size_t slot = h >= 0 && static_cast<std::size_t>(h) < parts ? static_cast<std::size_t>(h) : parts;
        auto& part = homes[slot];
        if (!part) part = std::make_shared<Part>();
        part->jobs.push_back(std::move(batch[i]));
        part->failures.push_back(std::move(failures[i]));
    }
    auto send = [this](int home, const std::shared_ptr<Part>& part) {
        try {
            options_.handOut(home, [part] { FinishAll(part->jobs, part->failures); });
        } catch (...) {
            FinishAll(part->jobs, part->failures);  // nowhere to hand them (out of memory): answered here
        }
    };
    for (std::size_t h = 0; h < parts; ++h)
        if (homes[h]) send(static_cast<int>(h), homes[h]);
    if (auto rest = homes[parts]) {
        std::size_t per = (rest->jobs.size() + parts - 1) / parts;  // at least 1
        for (std::size_t from = 0; from < rest->jobs.size(); from += per) {
            auto part = std::make_shared<Part>();
            std::size_t to = std::min(rest->jobs.size(), from + per);
            part->jobs.assign(std::make_move_iterator(rest->jobs.begin() + static_cast<std::ptrdiff_t>(from)),
                              std::make_move_iterator(rest->jobs.begin() + static_cast<std::ptrdiff_t>(to)));
            part->failures.assign(std::make_move_iterator(rest->failures.begin() + static_cast<std::ptrdiff_t>(from)),
                                  std::make_move_iterator(rest->failures.begin() + static_cast<std::ptrdiff_t>(to)));
            send(-1, part);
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
        // Every commit the unit could have seen had its number before the unit ended.
        AnswerAfterFlush(committed_.load(), job, failure);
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
