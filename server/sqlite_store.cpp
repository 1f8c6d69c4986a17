#include "server/sqlite_store.hpp"

#include <map>
#include <vector>

namespace Server {

namespace {
constexpr std::size_t kMaxBatch = 512;
Reply Failed() { return {500, R"({"status":"error","errorCode":5000,"message":"storage failure"})"}; }
}  // namespace

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {
    writer_ = std::make_unique<SqliteDb>(path_);
    writer_->Exec(kSchema);
    thread_ = std::thread([this] { Run(); });
}

SqliteStore::~SqliteStore() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SqliteStore::Write(Work work, Done done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({std::move(work), std::move(done)});
    }
    wake_.notify_one();
}

void SqliteStore::Run() {
    SqliteDb& db = *writer_;
    for (;;) {
        std::vector<Job> batch;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty() && stopping_) return;
            while (!jobs_.empty() && batch.size() < kMaxBatch) {
                batch.push_back(std::move(jobs_.front()));
                jobs_.pop_front();
            }
        }
        std::vector<Reply> replies(batch.size());
        bool committed = false;
        try {
            db.Exec("BEGIN IMMEDIATE");
            for (std::size_t i = 0; i < batch.size(); ++i) {
                db.Exec("SAVEPOINT unit");
                try {
                    replies[i] = batch[i].work(db);
                    db.Exec("RELEASE unit");
                } catch (const Refusal& r) {
                    db.Exec("ROLLBACK TO unit");
                    db.Exec("RELEASE unit");
                    replies[i] = r.reply;
                } catch (const std::exception&) {
                    db.Exec("ROLLBACK TO unit");
                    db.Exec("RELEASE unit");
                    replies[i] = Failed();
                }
            }
            db.Exec("COMMIT");
            committed = true;
        } catch (const std::exception&) {
            try {
                db.Exec("ROLLBACK");
            } catch (...) {
            }
        }
        // Answers go out only once the batch is on disk.
        for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(committed ? std::move(replies[i]) : Failed());
    }
}

Reply SqliteStore::Read(const Work& work) {
    thread_local std::map<std::string, std::unique_ptr<SqliteDb>> connections;
    auto& db = connections[path_];
    if (!db) db = std::make_unique<SqliteDb>(path_);
    try {
        return work(*db);
    } catch (const Refusal& r) {
        return r.reply;
    }
}

}  // namespace Server
