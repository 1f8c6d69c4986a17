// Per-frame cost of the engine: an empty frame, and a frame over a scene of 200 objects.
#include <benchmark/benchmark.h>
#include "app/runtime.hpp"

#include "platform/engine/engine.hpp"
#include "platform/ui/widgets.hpp"

namespace {

struct Spinner : Component {
    float angle = 0;
    void Update() override { gameObject().rect.rotation = angle += 1.0f; }
};

void BM_EmptyFrame(benchmark::State& state) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    for (auto _ : state) engine.Step(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

// 200 objects as a match-3 board has them: 100 cells with an image, 100 jewels with an image and
// a per-frame component.
void BM_Frame200Objects(benchmark::State& state) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& board = engine.CreateObject("Board");
    for (int i = 0; i < 100; ++i) {
        engine.CreateObject("Cell", &board).AddComponent<Image>();
        GameObject& jewel = engine.CreateObject("Jewel", &board);
        jewel.AddComponent<Image>();
        jewel.AddComponent<Spinner>();
    }
    engine.Step(1.0 / 60);
    for (auto _ : state) engine.Step(1.0 / 60);
    state.counters["objects"] = engine.ObjectCount();
}
BENCHMARK(BM_Frame200Objects);

}  // namespace
