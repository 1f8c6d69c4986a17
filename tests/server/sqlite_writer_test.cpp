// The SQLite writer commits the units that wait together in one transaction: a refused or failed
// unit rolls back alone, whether it ran in a savepoint of its own or not, and the others are kept.
// Under writes that never stop, its write-ahead log still starts again from its beginning.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/open_store.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using Server::Db;
using Server::Result;
using Server::Store;

Server::Refusal Refused(int code) { return Server::Refusal{{422, code, "refused " + std::to_string(code)}}; }

}  // namespace

TEST(SqliteWriter, AFailedOrRefusedUnitOfABatchRollsBackAloneAndTheOthersAreKept) {
    TempDir dir;
    auto store = Server::OpenStore("sqlite:" + (dir / "writer.db").string());
    store->WriteAndWait([](Db& db) {
        db.Exec("CREATE TABLE t (v INTEGER NOT NULL)");
        return 0;
    });

    // The writer is held by a first unit, so that every unit below waits and goes in one batch.
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    store->Write([gate](Db&) {
        gate.wait();
        return 0;
    }, [](Result<int>) {});

    struct Case {
        bool statement;  // a unit without a savepoint of its own
        int value;       // inserted first
        int refusal;     // 0: none; else thrown as a Refusal after (Write) or instead of (Statement) the insert
        bool fails;      // throws a storage error after its insert
    };
    const std::vector<Case> cases = {
        {true, 1, 0, false},   // kept
        {true, 2, 0, true},    // fails half way: its insert must go, the others must stay
        {true, 3, 4052, false},  // refused before it changes anything
        {false, 4, 4090, false}, // refused after its insert: its savepoint rolls it back
        {false, 5, 0, false},  // kept
        {true, 6, 0, false},   // kept
    };
    std::vector<std::promise<Result<int>>> answers(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case c = cases[i];
        auto work = [c](Db& db) {
            if (c.statement && c.refusal) throw Refused(c.refusal);
            db.Exec("INSERT INTO t (v) VALUES (?)", {static_cast<long long>(c.value)});
            if (c.refusal) throw Refused(c.refusal);
            if (c.fails) throw std::runtime_error("disk I/O error");
            return c.value;
        };
        auto done = [&answers, i](Result<int> r) { answers[i].set_value(std::move(r)); };
        if (c.statement)
            store->WriteStatement(work, done);
        else
            store->Write(work, done);
    }
    open.set_value();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        Result<int> r = answers[i].get_future().get();
        const Case& c = cases[i];
        if (c.fails) {
            ASSERT_TRUE(std::holds_alternative<Server::Reply>(r)) << "unit " << c.value;
            EXPECT_EQ(std::get<Server::Reply>(r).code, 5001) << "unit " << c.value << ": a write that failed, outcome unknown";
        } else if (c.refusal) {
            ASSERT_TRUE(std::holds_alternative<Server::Reply>(r)) << "unit " << c.value;
            EXPECT_EQ(std::get<Server::Reply>(r).code, c.refusal) << "unit " << c.value;
        } else {
            ASSERT_TRUE(std::holds_alternative<int>(r)) << "unit " << c.value << ": " << std::get<Server::Reply>(r).body;
            EXPECT_EQ(std::get<int>(r), c.value);
        }
    }
    auto rows = store->ReadAndWait([](Db& db) {
        std::vector<long long> v;
        for (const auto& row : db.Query("SELECT v FROM t ORDER BY v")) v.push_back(Server::AsInt(row[0]));
        return v;
    });
    ASSERT_TRUE(std::holds_alternative<std::vector<long long>>(rows));
    EXPECT_EQ(std::get<std::vector<long long>>(rows), (std::vector<long long>{1, 5, 6}));
}

// Every write lands at a random place of a growing index, as replay keys do, and 64 writes are
// always waiting, as under a load test: the checkpointer then never finds the log fully copied at
// the moment a transaction starts, and without the writer's help the log would only grow.
TEST(SqliteWriter, TheLogStaysBoundedUnderWritesThatNeverStop) {
    TempDir dir;
    const auto path = dir / "steady.db";
    auto store = Server::OpenStore("sqlite:" + path.string());
    store->WriteAndWait([](Db& db) {
        db.Exec("CREATE TABLE k (key TEXT PRIMARY KEY, v TEXT NOT NULL)");
        return 0;
    });

    constexpr int kWrites = 30000, kInFlight = 64;
    std::mutex mutex;
    std::condition_variable done;
    int inFlight = 0, finished = 0, failed = 0;
    std::uintmax_t largestLog = 0;
    std::mt19937_64 random(7);
    for (int i = 0; i < kWrites; ++i) {
        {
            std::unique_lock lock(mutex);
            done.wait(lock, [&] { return inFlight < kInFlight; });
            ++inFlight;
        }
        std::string key = std::to_string(random()) + std::to_string(random());
        store->WriteStatement(
            [key](Db& db) {
                db.Exec("INSERT INTO k (key, v) VALUES (?, ?)", {key, std::string(60, 'v')});
                return 0;
            },
            [&](Result<int> r) {
                std::error_code ec;
                auto log = std::filesystem::file_size(path.string() + "-wal", ec);
                std::lock_guard lock(mutex);
                if (!ec && log > largestLog) largestLog = log;
                failed += std::holds_alternative<Server::Reply>(r);
                ++finished;
                --inFlight;
                done.notify_all();
            });
    }
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished == kWrites; });
    EXPECT_EQ(failed, 0);
    // About 100 bytes go in per write, 3 MB in all. The writer lets the log reach 16 MB (4,000
    // pages) and one batch more before it steps in (the rest of the bound is room for a slow
    // machine); unchecked, the log grows past 100 MB here.
    EXPECT_LT(largestLog, 32u << 20) << "the log grew to " << (largestLog >> 20) << " MiB";
}
