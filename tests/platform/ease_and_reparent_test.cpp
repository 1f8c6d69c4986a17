/*
 * Checks the easing curves and the way an object changes parent. The curve tests call ApplyEase
 * directly and need no engine: they sample it at the ends, past the end and, for one curve, along
 * the whole span. The reparenting test builds a small tree in a Runtime and moves one child from
 * parent to parent, so its steps depend on the position the previous one left.
 */
#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "platform/engine/engine.hpp"

namespace {

TEST(Eases, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack, Ease::InBounce, Ease::OutBounce,
                   Ease::InOutBounce}) {
        EXPECT_NEAR(ApplyEase(e, 0.0f), 0.0f, 1e-5f) << static_cast<int>(e);
        EXPECT_NEAR(ApplyEase(e, 1.0f), 1.0f, 1e-5f) << static_cast<int>(e);
        EXPECT_NEAR(ApplyEase(e, 2.0f), 1.0f, 1e-5f) << "progress past the end is clamped";
    }
}

TEST(Eases, InOutBounceHopsNearBothEndsAndStaysWithinTheSpan) {
    // Symmetric about the middle, and never leaves [0, 1] (a bounce, not an overshoot).
    EXPECT_NEAR(ApplyEase(Ease::InOutBounce, 0.5f), 0.5f, 1e-5f);
    // The loop counts changes of direction: rising holds the current one, and equal neighbouring
    // samples are ignored so that a flat stretch is not taken for a turn.
    float previous = 0.0f;
    int turns = 0;
    bool rising = true;
    for (int i = 0; i <= 1000; ++i) {
        float t = static_cast<float>(i) / 1000.0f;
        float v = ApplyEase(Ease::InOutBounce, t);
        ASSERT_GE(v, -1e-5f);
        ASSERT_LE(v, 1.0f + 1e-5f);
        EXPECT_NEAR(v + ApplyEase(Ease::InOutBounce, 1.0f - t), 1.0f, 1e-4f);
        if (i > 0 && (v > previous) != rising && v != previous) {
            rising = v > previous;
            ++turns;
        }
        previous = v;
    }
    EXPECT_GE(turns, 6) << "three hops at each end";
    // The well-known shape: an out-bounce lands its first hop at t = 1/2.75.
    EXPECT_NEAR(ApplyEase(Ease::OutBounce, 1.0f / 2.75f), 1.0f, 1e-4f);
}

TEST(Reparenting, KeepingTheWorldPositionRecomputesTheAnchoredPositionUnderAScaledParent) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& a = engine.CreateObject("A");
    // Worked through: the child starts at world (-100 + 10, 50 + 20) = (-90, 70). B's centre lies
    // at (120 + 150 * 0.5, -80 + 100 * 0.5) = (195, -30), so under B the child needs the anchored
    // position ((-90 - 195) / 0.5, (70 + 30) / 0.5) = (-570, 200).
    a.rect.anchoredPosition = {-100, 50};
    GameObject& b = engine.CreateObject("B");
    b.rect.anchoredPosition = {120, -80};
    b.rect.scale = {0.5f, 0.5f};
    b.rect.size = {300, 200};
    b.rect.pivot = {0.0f, 0.0f};  // its children's centre anchor is not at its own position
    GameObject& child = engine.CreateObject("Child", &a);
    child.rect.anchoredPosition = {10, 20};
    Vec2 world = child.WorldPosition();

    child.SetParent(&b, /*keepWorldPosition=*/true);
    EXPECT_EQ(child.parent(), &b);
    EXPECT_NEAR(child.WorldPosition().x, world.x, 1e-3f);
    EXPECT_NEAR(child.WorldPosition().y, world.y, 1e-3f);
    EXPECT_EQ(child.rect.scale, Vec2(1.0f, 1.0f)) << "its own scale stays as it is";

    // The child carries the anchored position computed for B back to A, which is why it does not
    // land where it began.
    child.SetParent(&a, /*keepWorldPosition=*/false);
    EXPECT_NE(child.WorldPosition(), world) << "without keeping, the anchored position is kept instead";

    child.SetParent(&child, true);  // refused, and nothing moves
    EXPECT_EQ(child.parent(), &a);
}

}  // namespace
