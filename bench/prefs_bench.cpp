// The preference store with many entries: a whole save (text, write, fsync, rename), the part of a
// once-a-second flush that the frame pays (the writing goes on on the store's writer thread), and
// a load. Entries are ints, floats and 20-character strings under 28-character keys, as the game's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/prefs/preference_store.hpp"

namespace {

struct BenchFolder {
    std::filesystem::path path;
    BenchFolder() {
        path = std::filesystem::temp_directory_path() / ("match3-prefs-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void Fill(PreferenceStore& s, int n) {
    for (int i = 0; i < n; ++i) {
        std::string key = "MATCH3_BENCH_ENTRY_" + std::to_string(1000000 + i);
        switch (i % 3) {
            case 0: s.SetInt(key, i); break;
            case 1: s.SetFloat(key, static_cast<float>(i) * 0.05f); break;
            default: s.SetString(key, "value-" + std::to_string(i) + "-abcdefghij"); break;
        }
    }
}

void BM_PrefsSave(benchmark::State& state) {
    BenchFolder dir;
    PreferenceStore s(dir.path / "prefs.json");
    Fill(s, static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        s.SetInt("MATCH3_SCORE", ++i);
        if (!s.Save()) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(dir.path / "prefs.json"));
}
BENCHMARK(BM_PrefsSave)->Arg(1000)->Arg(10000)->Arg(80000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What a frame pays when the once-a-second flush comes due: the text of the store and the hand-over
// to the writer thread. The wait for the disk lies outside the timing.
void BM_PrefsFlushOnTheFrame(benchmark::State& state) {
    BenchFolder dir;
    PreferenceStore s(dir.path / "prefs.json");
    Fill(s, static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        s.SetInt("MATCH3_SCORE", ++i);
        s.FlushIfDue(std::chrono::milliseconds(0));
        state.PauseTiming();
        s.WaitForWrites();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrefsFlushOnTheFrame)->Arg(1000)->Arg(10000)->Arg(80000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PrefsLoad(benchmark::State& state) {
    BenchFolder dir;
    {
        PreferenceStore s(dir.path / "prefs.json");
        Fill(s, static_cast<int>(state.range(0)));
        s.Save();
    }
    for (auto _ : state) {
        PreferenceStore s(dir.path / "prefs.json");
        benchmark::DoNotOptimize(s.values().size());
    }
}
BENCHMARK(BM_PrefsLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
