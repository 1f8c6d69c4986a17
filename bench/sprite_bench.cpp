// Start-up work: drawing the procedural sprites and synthesizing the sounds.
#include <benchmark/benchmark.h>

#include "assets/sounds.hpp"
#include "assets/sprites.hpp"

namespace {

// The vector outlives the loop, so each iteration passes the same buffer to DrawSprite, including
// any capacity it kept.
void BM_DrawSprite(benchmark::State& state, const char* name, int w, int h) {
    std::vector<std::uint32_t> px;
    for (auto _ : state) {
        Assets::DrawSprite(name, w, h, px);
        // Makes the compiler treat the pointer as used, so the result is not discarded.
        benchmark::DoNotOptimize(px.data());
    }
}
// The second argument is only the label, giving "BM_DrawSprite/board"; the rest become name, w and
// h.
BENCHMARK_CAPTURE(BM_DrawSprite, board, "board", 524, 524)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawSprite, background, "background", 540, 960)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawSprite, jewel, "jewel_yellow", 40, 40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawSprite, cell, "cell", 52, 52)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawSprite, button, "button", 120, 56)->Unit(benchmark::kMillisecond);

}  // namespace
