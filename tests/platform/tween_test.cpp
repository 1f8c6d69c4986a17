/*
 * Checks object moves by stepping the engine through set amounts of time and then reading the
 * object's position, the callback counters and the number of tweens left. A move starts from where
 * the object is and does its work as frames are stepped.
 */
#include <gtest/gtest.h>
#include "app/runtime.hpp"

#include "platform/engine/engine.hpp"

TEST(Tweens, MoveReachesTheTargetWithTheDefaultEaseAndCallsBack) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& o = engine.CreateObject("O");
    Vec2 start = o.WorldPosition();
    Vec2 target = start + Vec2{100, 0};
    int done = 0;
    engine.tweens().Move(o.ref(), target, 0.4, kDefaultEase, [&] { ++done; });
    engine.StepSeconds(0.2);
    float halfway = o.WorldPosition().x - start.x;
    // Half of the 0.4 s has passed, where a linear move would stand at exactly 50.
    EXPECT_GT(halfway, 50.0f) << "the default ease slows down towards the end";
    EXPECT_LT(halfway, 100.0f);
    engine.StepSeconds(0.2);
    EXPECT_EQ(o.WorldPosition(), target);
    EXPECT_EQ(done, 1);
    engine.StepSeconds(0.5);
    EXPECT_EQ(done, 1);
}

TEST(Tweens, ANewerMoveOfAnObjectWins) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& o = engine.CreateObject("O");
    Vec2 start = o.WorldPosition();
    int first = 0, second = 0;
    engine.tweens().Move(o.ref(), start + Vec2{0, 200}, 0.9, Ease::Linear, [&] { ++first; });
    engine.StepSeconds(0.3);
    engine.tweens().Move(o.ref(), start + Vec2{50, 0}, 0.4, Ease::Linear, [&] { ++second; });
    // Longer than the 0.6 s the first move had left, so its callback would have run if it were
    // still alive.
    engine.StepSeconds(1.0);
    // Back at the starting height: nothing of the first move's climb remains.
    EXPECT_EQ(o.WorldPosition(), start + Vec2(50, 0));
    EXPECT_EQ(first, 0) << "the replaced move never completes";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(engine.tweens().Count(), 0);
}

TEST(Tweens, AMoveOfADestroyedObjectIsDropped) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& o = engine.CreateObject("O");
    int done = 0;
    engine.tweens().Move(o.ref(), {10, 10}, 0.4, kDefaultEase, [&] { ++done; });
    engine.Destroy(&o);
    engine.StepSeconds(1.0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(engine.tweens().Count(), 0);
}
