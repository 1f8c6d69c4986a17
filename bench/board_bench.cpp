// The game-over test on a full 10 x 10 board with no move left (its worst case: every cell runs
// every test), and a frame of the board scene while nothing moves.
#include <benchmark/benchmark.h>
#include "app/runtime.hpp"
#include "tests/support/engine_holder.hpp"

#include "match3/main_grid.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"

namespace {

struct BoardScene {
    PreferenceStore prefs;
    EngineHolder engine;
    Match3::MainGrid* grid;

    BoardScene() {
        Log::SetPrintLevel(LogLevel::Warning);
        prefs.SetInt(Match3::PrefKeys::kLoggedIn, 1);
        App::RuntimeConfig config;
        config.prefs = &prefs;
        engine.Make(config);
        Scenes::RegisterAll(*engine);
        engine->LoadScene("Match3");
        engine->Step(1.0 / 60);
        grid = engine->Find("Board")->GetComponent<Match3::MainGrid>();
        const char* colours[] = {"red", "green", "blue"};
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c) grid->SetJewelColor(r, c, colours[(r + c) % 3]);
    }
};

void BM_MatchAvailableNoMove(benchmark::State& state) {
    BoardScene s;
    if (s.grid->MatchAvailable()) state.SkipWithError("the board has a move");
    for (auto _ : state) benchmark::DoNotOptimize(s.grid->MatchAvailable());
}
BENCHMARK(BM_MatchAvailableNoMove);

void BM_IdleBoardFrame(benchmark::State& state) {
    BoardScene s;
    s.engine->StepFrames(120);
    for (auto _ : state) s.engine->Step(1.0 / 60);
}
BENCHMARK(BM_IdleBoardFrame);

}  // namespace
