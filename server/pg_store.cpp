#include "server/pg_store.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "server/pg_credit_groups.hpp"
#include "server/pg_db.hpp"
#include "server/schema.hpp"

namespace Server {


PgStore::PgStore(std::string url, const StoreOptions& options)
    : url_(std::move(url)), options_(options), jobs_(static_cast<std::size_t>(options.queueLimit)) {
    PgDb db(url_, options_.postgresLockTimeoutMs, 60000);
    // Several servers may start at once: the schema is made under an advisory lock.
    db.Exec("SELECT pg_advisory_lock(7342001)");
    try {
        CreateOrMigrate(db);
    } catch (...) {
        db.Exec("SELECT pg_advisory_unlock(7342001)");
        throw;
    }
    db.Exec("SELECT pg_advisory_unlock(7342001)");
    for (int i = 0; i < options_.postgresPoolSize; ++i) threads_.emplace_back([this] { RunWorker(); });
    if (options_.postgresPoolSize > 1)
        credits_ = std::make_unique<PgCreditGroups>(url_, options_, options_.creditLanes());
}

std::size_t PgStore::QueueDepth() { return jobs_.size() + (credits_ ? credits_->QueueDepth() : 0); }

PgStore::~PgStore() {
    credits_.reset();
    jobs_.Stop();
    for (auto& t : threads_) t.join();
}

std::string PgStore::Describe() const { return RedactUrl(url_); }

void PgStore::Submit(Mode mode, Unit unit, Finish finish) {
    StoreJob job{mode, std::move(unit), std::move(finish)};
    if (!jobs_.Push(job)) RefuseBusy(job);
}

void PgStore::RunWorker() {
    std::unique_ptr<PgDb> db;
    for (;;) {
        std::vector<StoreJob> jobs = jobs_.Take(1);
        if (jobs.empty()) return;
        StoreJob& job = jobs.front();
        std::optional<Reply> failure;
        // A connection lost before the commit was sent (the database restarted) kept nothing
        // of the unit, so the unit runs once more on a new connection. A failure during the
        // commit itself is not retried, nor a single statement (it commits by itself): either
        // may have happened.
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool committing = job.mode == Mode::Statement;
            failure.reset();
            try {
                if (!db || !db->StillUp())
                    db = std::make_unique<PgDb>(url_, options_.postgresLockTimeoutMs, options_.postgresStatementTimeoutMs);
                // A unit of one statement is atomic by itself: it needs no BEGIN and COMMIT round trips.
                bool transaction = job.mode == Mode::Write;
                if (transaction) db->Exec("BEGIN");
                try {
                    job.unit(*db);
                } catch (...) {
                    if (transaction && db->Usable()) db->Exec("ROLLBACK");
                    throw;
                }
                if (transaction) {
                    committing = true;
                    db->Exec("COMMIT");
                }
                break;
            } catch (const Refusal& r) {
                failure = r.reply;
                break;
            } catch (const DbError& e) {
                // A write that failed may have been committed (a commit whose answer was lost):
                // the client is told to retry with its key, never that nothing happened.
                failure = FailureOf(job.mode);
                bool lost = e.connectionLost || (db && !db->Usable());
                if (lost) db.reset();
                if (!lost || committing) break;
            } catch (...) {
                failure = FailureOf(job.mode);
                if (db && !db->Usable()) db.reset();
                break;
            }
        }
        FinishJob(job, failure ? &*failure : nullptr);
    }
}

}  // namespace Server
