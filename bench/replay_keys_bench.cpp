// The replay keys' index in memory: adding a key, looking up a new one (the path of every keyed
// credit), and opening a SQLite store whose file holds many keys (they are all read at start).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "server/replay_keys.hpp"
#include "server/sqlite_db.hpp"
#include "server/open_store.hpp"

namespace {

void BM_ReplayKeysAdd(benchmark::State& state) {
    std::mt19937_64 random(1);
    for (auto _ : state) {
        Server::ReplayKeys keys(1, 2);
        for (long long row = 1; row <= state.range(0); ++row) keys.Add(random(), row);
        benchmark::DoNotOptimize(keys.entries());
        state.counters["bytes_per_key"] = static_cast<double>(keys.bytes()) / static_cast<double>(state.range(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplayKeysAdd)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ReplayKeysLookUpANewKey(benchmark::State& state) {
    Server::ReplayKeys keys(1, 2);
    std::mt19937_64 random(2);
    for (long long row = 1; row <= state.range(0); ++row) keys.Add(random(), row);
    long long n = 0;
    for (auto _ : state) {
        ++n;
        benchmark::DoNotOptimize(keys.Candidates(keys.Hash(n % 1000, "addpoint", "b-1-" + std::to_string(n))));
    }
}
BENCHMARK(BM_ReplayKeysLookUpANewKey)->Arg(1 << 20)->Arg(1 << 23);

// A file with N keys of one day, opened as the service opens it at start.
void BM_SqliteStoreOpensWithKeys(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / ("match3-replay-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "keys.db").string();
    Server::OpenStore("sqlite:" + path).reset();
    {
        Server::SqliteDb db(path);
        db.Exec("BEGIN");
        for (long long i = 0; i < state.range(0); ++i)
            db.Exec("INSERT INTO idempotency (account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at) "
                    "VALUES (?, 'addpoint', ?, 'a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b1', 5, 1, ?)",
                    {i % 100000, "credit-" + std::to_string(i), 1'900'000'000LL + i / 100});
        db.Exec("COMMIT");
    }
    for (auto _ : state) {
        auto store = Server::OpenStore("sqlite:" + path);
        state.counters["index_MB"] = static_cast<double>(store->replayKeys()->bytes()) / 1e6;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SqliteStoreOpensWithKeys)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
