// The SQLite writer commits the units that wait together in one transaction: a refused or failed
// unit rolls back alone, whether it ran in a savepoint of its own or not, and the others are kept.
// Under writes that never stop, its write-ahead log still starts again from its beginning. A batch
// is answered only once its log is synced: a sync that fails answers it as of unknown outcome, and
// a read that saw it waits for the sync.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "server/ledger.hpp"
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

namespace {

// A store whose log syncs can be made to fail (the next `failures` of them) or wait for the test.
struct FlakySync {
    std::atomic<int> failures{0};
    std::function<void()> during;  // runs inside the next sync, once
    int operator()(int) {
        if (auto f = std::exchange(during, nullptr)) f();
        if (failures > 0) {
            --failures;
            return -1;
        }
        return 0;
    }
};

Server::CreditRequest KeyedCredit(const Server::Account& a, const std::string& key, long long amount) {
    Server::CreditRequest c;
    c.account = {a.id, a.username};
    c.amount = amount;
    c.dayCap = 1000000;
    c.idemKey = key;
    c.bodyHash = "hash-of-" + key;
    return c;
}

// A credit's balance in hundredths: from the account, or from the first answer a replay repeats.
long long CreditedBalance(const Result<Server::Account>& r) {
    if (auto* a = std::get_if<Server::Account>(&r)) return a->balance;
    const auto& reply = std::get<Server::Reply>(r);
    if (reply.http != 200) return -1;
    return std::llround(nlohmann::json::parse(reply.body)["data"]["point"].get<double>() * 100);
}

template <class T, class Call>
Result<T> Await(Call call) {
    std::promise<Result<T>> p;
    call([&p](Result<T> r) { p.set_value(std::move(r)); });
    return p.get_future().get();
}

// A store whose log syncs go through `sync`.
std::unique_ptr<Server::Store> OpenWithSync(const std::string& url, std::shared_ptr<FlakySync> sync) {
    Server::StoreOptions options;
    options.syncLog = [sync](int fd) { return (*sync)(fd); };
    return Server::OpenStore(url, options);
}

}  // namespace

TEST(SqliteWriter, ACreditWhoseLogSyncFailedIsAnsweredUnknownAndItsRetryCountsOnce) {
    TempDir dir;
    const std::string url = "sqlite:" + (dir / "flaky.db").string();
    auto sync = std::make_shared<FlakySync>();
    auto store = OpenWithSync(url, sync);
    auto ledger = Server::OpenLedger(url, *store, Server::LedgerRules{});
    auto made = Await<Server::Account>([&](auto done) { ledger->CreateAccount("FLAKY1", "not-a-hash", done); });
    ASSERT_TRUE(std::holds_alternative<Server::Account>(made));
    const auto account = std::get<Server::Account>(made);

    // The credit commits, but its sync fails (and so does the one after: a sync that fails
    // once is not trusted to have kept what came before the next one).
    sync->failures = 2;
    auto first = Await<Server::Account>([&](auto done) { ledger->Credit(KeyedCredit(account, "k-1", 250), done); });
    ASSERT_TRUE(std::holds_alternative<Server::Reply>(first));
    EXPECT_EQ(std::get<Server::Reply>(first).http, 503);
    EXPECT_EQ(std::get<Server::Reply>(first).code, 5001) << "a credit that may be on disk is of unknown outcome";
    auto second = Await<Server::Account>([&](auto done) { ledger->Credit(KeyedCredit(account, "k-2", 100), done); });
    ASSERT_TRUE(std::holds_alternative<Server::Reply>(second));
    EXPECT_EQ(std::get<Server::Reply>(second).code, 5001);

    // The client sends both again with their keys: both were committed before their syncs
    // failed, and replay their first answers instead of counting again; a new key counts once.
    sync->failures = 0;
    for (const auto& [key, amount, balance] : std::vector<std::tuple<std::string, long long, long long>>{
             {"k-1", 250, 250}, {"k-2", 100, 350}, {"k-1", 250, 250}, {"k-3", 5, 355}}) {
        auto again = Await<Server::Account>([&](auto done) { ledger->Credit(KeyedCredit(account, key, amount), done); });
        EXPECT_EQ(CreditedBalance(again), balance) << key;
    }
    auto read = Await<Server::Account>([&](auto done) { ledger->Balance({account.id, account.username}, "", done); });
    ASSERT_TRUE(std::holds_alternative<Server::Account>(read));
    EXPECT_EQ(std::get<Server::Account>(read).balance, 355);
}

TEST(SqliteWriter, AReadThatSawACommitIsAnsweredOnlyOnceItsLogIsSynced) {
    TempDir dir;
    const std::string url = "sqlite:" + (dir / "order.db").string();
    auto sync = std::make_shared<FlakySync>();
    auto store = OpenWithSync(url, sync);
    store->WriteAndWait([](Db& db) {
        db.Exec("CREATE TABLE t (v INTEGER NOT NULL)");
        return 0;
    });

    // The insert's sync waits until a read has seen the row, and then a little for that read's
    // answer, which must not come before the sync is done.
    std::mutex mutex;
    std::condition_variable changed;
    bool seen = false, readAnswered = false, synced = false, answeredBeforeSync = false;
    sync->during = [&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return seen; });
        changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return readAnswered; });
        synced = true;
    };
    std::promise<Result<int>> written, read;
    store->Write(
        [](Db& db) {
            db.Exec("INSERT INTO t (v) VALUES (7)");
            return 0;
        },
        [&](Result<int> r) { written.set_value(std::move(r)); });
    // The read waits, on its reader, until the row is there: it has then seen the commit.
    store->Read(
        [&](Db& db) {
            while (db.Query("SELECT v FROM t").empty()) std::this_thread::yield();
            {
                std::lock_guard lock(mutex);
                seen = true;
            }
            changed.notify_all();
            return 1;
        },
        [&](Result<int> r) {
            {
                std::lock_guard lock(mutex);
                answeredBeforeSync = !synced;
                readAnswered = true;
            }
            changed.notify_all();
            read.set_value(std::move(r));
        });
    auto r = read.get_future().get();
    ASSERT_TRUE(std::holds_alternative<int>(r));
    EXPECT_FALSE(answeredBeforeSync) << "a read answered with a row whose commit was not yet on disk";
    EXPECT_TRUE(std::holds_alternative<int>(written.get_future().get()));
}
