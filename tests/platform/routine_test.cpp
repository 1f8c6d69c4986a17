#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/runtime.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace {

constexpr double kStep = 1.0 / 60.0;

struct Host : Component {};

// Sets a flag when destroyed, to see that a routine's locals are cleaned up.
struct Sentinel {
    bool* destroyed;
    explicit Sentinel(bool* d) : destroyed(d) {}
    ~Sentinel() { *destroyed = true; }
};

Routine Steps(std::vector<std::uint64_t>* frames, double wait, int count) {
    for (int i = 0; i < count; ++i) {
        frames->push_back(Engine::Current().time().frameCount);
        co_await Wait(wait);
    }
    frames->push_back(Engine::Current().time().frameCount);
}

Routine Guarded(bool* destroyed, int* reached) {
    Sentinel s(destroyed);
    ++*reached;
    co_await Wait(1.0);
    ++*reached;
}

Routine AwaitValue(Future<int> f, int* out) { *out = co_await f; }

Routine WaitMany(int count, double seconds, double* endedAt) {
    for (int i = 0; i < count; ++i) co_await Wait(seconds);
    *endedAt = Engine::Current().time().time;
}

TEST(Routines, FirstStepRunsAtOnceAndTimedWaitsEndOnTheFrameThatReachesThem) {
    Engine engine;
    auto& host = engine.CreateObject("H").AddComponent<Host>();
    std::vector<std::uint64_t> frames;
    host.StartRoutine(Steps(&frames, 0.05, 2));  // 0.05 s at 1/60 s is three frames
    EXPECT_EQ(frames, std::vector<std::uint64_t>{0});
    engine.StepFrames(2);
    EXPECT_EQ(frames.size(), 1u);
    engine.Step(kStep);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 3}));
    engine.StepFrames(3);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 3, 6}));
    EXPECT_EQ(host.RunningRoutines(), 0);
}

TEST(Routines, SuccessiveWaitsCarryWhatTheyOvershotSoTheirSumHoldsAtAnyFrameRate) {
    // 0.03 s is not a whole number of frames at 60 or 144 Hz: a wait that restarted from the frame
    // it resumed on would lose part of a frame each time (100 waits would take 4 s at 60 Hz).
    for (double hz : {60.0, 144.0, 50.0}) {
        SCOPED_TRACE(hz);
        Engine engine;
        auto& host = engine.CreateObject("H").AddComponent<Host>();
        double endedAt = -1;
        host.StartRoutine(WaitMany(100, 0.03, &endedAt));
        engine.StepSeconds(3.5, 1.0 / hz);
        EXPECT_NEAR(endedAt, 3.0, 1.0 / hz + 1e-9);
    }
}

TEST(Routines, WaitZeroResumesOnTheNextFrameOnlyOncePerFrame) {
    Engine engine;
    auto& host = engine.CreateObject("H").AddComponent<Host>();
    std::vector<std::uint64_t> frames;
    host.StartRoutine(Steps(&frames, 0.0, 3));
    engine.StepFrames(3);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 1, 2, 3}));
}

TEST(Routines, HidingOrDestroyingTheOwnerEndsItsRoutinesAndRunsTheirDestructors) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "hide");
        Engine engine;
        GameObject& parent = engine.CreateObject("P");
        auto& host = engine.CreateObject("H", &parent).AddComponent<Host>();
        bool destroyed = false;
        int reached = 0;
        host.StartRoutine(Guarded(&destroyed, &reached));
        EXPECT_EQ(reached, 1);
        if (destroy) {
            engine.Destroy(&parent);
            engine.Step(kStep);
        } else {
            parent.SetActive(false);  // hiding an ancestor hides the owner
        }
        EXPECT_TRUE(destroyed);
        if (!destroy) {
            parent.SetActive(true);
            EXPECT_EQ(host.RunningRoutines(), 0);
        }
        engine.StepSeconds(2.0);
        EXPECT_EQ(reached, 1) << "an ended routine never resumes";
    }
}

TEST(Routines, ARoutineCannotStartOnAHiddenObject) {
    Engine engine;
    GameObject& o = engine.CreateObject("H");
    auto& host = o.AddComponent<Host>();
    o.SetActive(false);
    bool destroyed = false;
    int reached = 0;
    LogCapture log;
    EXPECT_EQ(host.StartRoutine(Guarded(&destroyed, &reached)), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(reached, 0);
    EXPECT_FALSE(destroyed) << "its body never ran";
    EXPECT_EQ(engine.routines().Count(), 0);
}

TEST(Routines, AwaitingAFutureResumesAfterItIsSet) {
    Engine engine;
    auto& host = engine.CreateObject("H").AddComponent<Host>();
    Promise<int> p;
    int out = 0;
    host.StartRoutine(AwaitValue(p.GetFuture(), &out));
    engine.StepFrames(5);
    EXPECT_EQ(out, 0);
    p.Set(42);
    p.Set(7);  // the first value wins
    engine.Step(kStep);
    EXPECT_EQ(out, 42);

    Promise<int> ready;
    ready.Set(5);
    host.StartRoutine(AwaitValue(ready.GetFuture(), &out));
    EXPECT_EQ(out, 5) << "an already completed future does not suspend";
}

TEST(Timers, RepeatingTimerKeepsItsPhaseAndOneShotFiresOnce) {
    Engine engine;
    auto& host = engine.CreateObject("H").AddComponent<Host>();
    std::vector<double> ticks;
    int once = 0;
    // 0.1 s does not divide into 1/60 s steps evenly: a timer that restarts from the frame it
    // fired on would drift by part of a frame each time.
    host.InvokeRepeating(0.1, 0.1, [&] { ticks.push_back(engine.time().time); });
    host.Invoke(0.5, [&] { ++once; });
    engine.StepSeconds(10.0 + 1e-6);
    EXPECT_EQ(once, 1);
    ASSERT_EQ(ticks.size(), 100u);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_LT(ticks[i] - 0.1 * static_cast<double>(i + 1), kStep) << "tick " << i;

    // With frames longer than the interval, every due tick still runs.
    ticks.clear();
    engine.Step(0.35);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST(Timers, EndWithTheirOwner) {
    Engine engine;
    GameObject& o = engine.CreateObject("H");
    auto& host = o.AddComponent<Host>();
    int fired = 0;
    host.InvokeRepeating(0.0, 0.1, [&] { ++fired; });
    engine.Step(kStep);
    EXPECT_EQ(fired, 1);
    engine.Destroy(&o);
    engine.StepSeconds(1.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(engine.timers().Count(), 0);
}

TEST(Executor, WorkFromOtherThreadsRunsAtTheStartOfTheNextFrame) {
    App::Runtime runtime;  // the runtime drains the executor as the frame's first phase
    Engine& engine = runtime.engine();
    int ran = 0;
    std::thread worker([&] { engine.executor().Post([&] { ++ran; }); });
    worker.join();
    EXPECT_EQ(ran, 0);
    engine.Step(kStep);
    EXPECT_EQ(ran, 1);
    // Work posted while draining waits for the following frame.
    engine.executor().Post([&] { engine.executor().Post([&] { ran += 10; }); });
    engine.Step(kStep);
    EXPECT_EQ(ran, 1);
    engine.Step(kStep);
    EXPECT_EQ(ran, 11);
}

}  // namespace
