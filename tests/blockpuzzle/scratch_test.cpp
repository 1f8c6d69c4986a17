/*
 * Exercises the small prototype components, first on hand-built objects and then in the
 * FlappyBirdPink and BubbleShooter scenes. Time is moved by Step, StepSeconds and the Headless
 * input helpers, so positions can be checked against speed times frames. Tiles carry scrolling,
 * which drives their Rigidbody2D to the left, and Repeating, which puts a tile two widths ahead
 * once it has passed one width left. The tween tests send an object to whatever was pressed.
 */
#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "blockpuzzle/md.hpp"
#include "blockpuzzle/on_mouse_test.hpp"
#include "blockpuzzle/repeating.hpp"
#include "blockpuzzle/scrolling.hpp"
#include "blockpuzzle/tween.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/headless/headless_input.hpp"
#include "tests/support/input_steps.hpp"
#include "platform/physics2d/box_collider2d.hpp"
#include "platform/physics2d/rigidbody2d.hpp"
#include "platform/ui/widgets.hpp"
#include "scenes/scene_catalog.hpp"

namespace {

// Gives a tile the body and collider that scrolling and Repeating ask for. Only the rect is given
// a width, and tileWidth() is expected to match it, so neighbouring tiles must be placed exactly
// one width apart.
GameObject& Tile(Engine& engine, GameObject& frame, const char* name, float x, float width) {
    GameObject& o = engine.CreateObject(name, &frame);
    o.rect.anchoredPosition = {x, 0.0f};
    o.rect.size = {width, 10.0f};
    o.AddComponent<Rigidbody2D>().bodyType = BodyType::Kinematic;
    o.AddComponent<BoxCollider2D>();
    o.AddComponent<scrolling>();
    o.AddComponent<Repeating>();
    return o;
}

TEST(EndlessBackground, ATileOfWidthTwentyJumpsAheadJustAfterThirteenPointThreeSeconds) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& frame = engine.CreateObject("World");
    LogCapture log;
    GameObject& first = Tile(engine, frame, "First", 0.0f, 20.0f);
    GameObject& second = Tile(engine, frame, "Second", 20.0f, 20.0f);
    engine.Step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(first.GetComponent<Repeating>()->tileWidth(), 20.0f);
    EXPECT_TRUE(log.Contains("20.000000", LogLevel::Info));
    EXPECT_NEAR(first.GetComponent<Rigidbody2D>()->velocity().x, -1.5f, 1e-6f);

    double jumpedAt = -1.0;
    float secondThen = 0.0f;
    // The tile starts at 0 and drifts left, so a positive x can only mean that it jumped. The 20 s
    // bound ends the loop if it never does; jumpedAt then stays -1 and fails the check below.
    while (engine.time().time < 20.0 && jumpedAt < 0.0) {
        engine.Step(1.0 / 60.0);
        if (first.rect.anchoredPosition.x > 0.0f) {
            jumpedAt = engine.time().time;
            secondThen = second.rect.anchoredPosition.x;
        }
    }
    // 20 units at 1.5 a second take 13.333 s, or 800 frames; the extra 0.05 s is three frames.
    EXPECT_GT(jumpedAt, 20.0 / 1.5);
    EXPECT_LT(jumpedAt, 20.0 / 1.5 + 0.05) << "in the frame after it passed x = -20";
    EXPECT_NEAR(first.rect.anchoredPosition.x, 20.0f, 0.06f);
    EXPECT_NEAR(secondThen, 0.0f, 0.06f);
    EXPECT_NEAR(first.rect.anchoredPosition.x - secondThen, 20.0f, 1e-3f) << "the two tiles stay one width apart";

    // It goes on drifting from its new place, and the other tile follows it round in turn.
    engine.StepSeconds(20.0 / 1.5);
    EXPECT_GT(second.rect.anchoredPosition.x, 0.0f);
    // The absolute value is needed because the order has turned: the second tile has jumped to
    // about 20 while the first has drifted back to about 0.
    EXPECT_NEAR(std::abs(first.rect.anchoredPosition.x - second.rect.anchoredPosition.x), 20.0f, 1e-3f);
}

TEST(EndlessBackground, ATileWithoutItsPartsSaysWhatIsMissing) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& o = engine.CreateObject("Bare");
    o.AddComponent<scrolling>();
    o.AddComponent<Repeating>();
    LogCapture log;
    engine.StepSeconds(0.5);
    EXPECT_TRUE(log.ContainsSubstring("scrolling on \"Bare\" needs a Rigidbody2D"));
    EXPECT_TRUE(log.ContainsSubstring("Repeating on \"Bare\" needs a BoxCollider2D"));
    // With no body to carry a velocity the object stays where it was, even after half a second.
    EXPECT_EQ(o.rect.anchoredPosition, Vec2(0, 0));
}

TEST(TweenDemonstration, PressingBouncesTheBallToTheObjectAndShakesOnceItArrives) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& ball = engine.CreateObject("Ball");
    ball.rect.anchoredPosition = {-200, -300};
    GameObject& target = engine.CreateObject("Target");
    target.rect.anchoredPosition = {100, 200};
    target.AddComponent<Image>();
    auto& demo = target.AddComponent<tween>();
    demo.ball = ball.ref();
    Vec2 start = ball.WorldPosition(), goal = target.WorldPosition();

    LogCapture log;
    Headless::Tap(engine, Headless::ScreenCentre(target));  // the press is in the first of two frames
    EXPECT_TRUE(log.Contains("OnMouseDown", LogLevel::Info));
    // Follow the path: it hops back towards the start early on (in-out-bounce), yet never leaves the span.
    bool wentBack = false;
    // Distance from the start serves as progress, up to about 583 here (300 across, 500 up). A
    // drop of more than 1e-3 counts as a hop back; a smaller one may be rounding.
    float previous = (ball.WorldPosition() - start).Length();
    while (engine.time().time < 0.75) {
        engine.Step(1.0 / 60.0);
        float d = (ball.WorldPosition() - start).Length();
        if (d < previous - 1e-3f) wentBack = true;
        EXPECT_LE(d, (goal - start).Length() + 1e-3f);
        previous = d;
    }
    EXPECT_TRUE(wentBack);
    EXPECT_EQ(ball.WorldPosition(), goal);
    EXPECT_EQ(demo.timesShaken(), 1);
    engine.StepSeconds(1.0);
    EXPECT_EQ(ball.WorldPosition(), goal) << "shakeIt leaves the ball where the tween ended";
    EXPECT_EQ(demo.timesShaken(), 1);
}

TEST(DebugComponents, WriteTheirLinesOnStartPressDragAndRelease) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& a = engine.CreateObject("A");
    a.rect.anchoredPosition = {-150, 0};
    a.AddComponent<Image>();
    GameObject& b = engine.CreateObject("B");
    b.rect.anchoredPosition = {150, 0};
    b.AddComponent<Image>();
    LogCapture log;
    a.AddComponent<md>();
    b.AddComponent<OnMouseTest>();
    engine.Step(1.0 / 60.0);
    EXPECT_TRUE(log.Contains("Start 11", LogLevel::Info));
    Headless::Tap(engine, Headless::ScreenCentre(a));
    EXPECT_TRUE(log.Contains("OnMouseDown", LogLevel::Info));
    // The tap on A has already logged the same OnMouseDown text, so it must be cleared before the
    // press on B can be checked.
    log.Clear();
    Vec2 at = Headless::ScreenCentre(b);
    Headless::Swipe(engine, at, at + Vec2{0, 60}, 3);
    EXPECT_TRUE(log.Contains("OnMouseDown", LogLevel::Info));
    int drags = 0;
    for (const LogLine& l : log.lines()) drags += l.text == "OnMouseDrag";
    EXPECT_GE(drags, 2);
    EXPECT_TRUE(log.Contains("OnMouseUp: Drag ended!", LogLevel::Info));
}

// Registers the two scenes under the names the tests load. runtime has to be declared before
// engine, which refers to the engine inside it; both are ready when the constructor body runs.
class ScratchScenes : public ::testing::Test {
protected:
    ScratchScenes() {
        engine.RegisterScene("FlappyBirdPink", Scenes::BuildFlappyBirdPink);
        engine.RegisterScene("BubbleShooter", Scenes::BuildBubbleShooter);
    }
    App::Runtime runtime;
    Engine& engine = runtime.engine();
};

TEST_F(ScratchScenes, FlappyBirdPinkScrollsEndlesslyAndTheBirdFliesToAPerch) {
    engine.LoadScene("FlappyBirdPink");
    GameObject* one = engine.Find("Background1");
    GameObject* two = engine.Find("Background2");
    ASSERT_TRUE(one && two);
    engine.Step(1.0 / 60.0);
    float len = one->GetComponent<Repeating>()->tileWidth();
    ASSERT_GT(len, 0.0f);
    // Twice the time a tile needs to drift its own width, counted from now. If no jump comes by
    // then, passedAt stays 0 and the ASSERT after the loop fails.
    double limit = engine.time().time + 2.0 * len / 1.5;
    float passedAt = 0.0f;
    while (engine.time().time < limit) {
        float before = one->rect.anchoredPosition.x;
        engine.Step(1.0 / 60.0);
        // Drift only lowers x, so a rise marks the jump, and before holds the last position ahead
        // of it. With a width of 10.8 that is about -10.825, leading to -10.825 + 21.6 - 0.025 =
        // 10.75.
        if (one->rect.anchoredPosition.x > before) {
            passedAt = before;
            break;
        }
    }
    ASSERT_LT(passedAt, -len) << "the tile passed x = -len";
    // It jumped in that frame's per-frame step, and the physics step after it drifted one step on.
    EXPECT_NEAR(one->rect.anchoredPosition.x, passedAt + 2.0f * len - 1.5f / 60.0f, 1e-3f);
    EXPECT_NEAR(two->rect.anchoredPosition.x, one->rect.anchoredPosition.x - len, 1e-3f);

    GameObject* bird = engine.Find("Bird");
    GameObject* perch = engine.Find("Perch2");
    ASSERT_TRUE(bird && perch && engine.Find("HomeButton"));
    Headless::Tap(engine, Headless::ScreenCentre(*perch));
    // Longer than the 0.75 s by which the tween test above expects the ball to have arrived.
    engine.StepSeconds(0.8);
    EXPECT_EQ(bird->WorldPosition(), perch->WorldPosition());
}

TEST_F(ScratchScenes, BubbleShooterBubblesFallOntoTheFloorAndSettle) {
    engine.LoadScene("BubbleShooter");
    GameObject* bubble = engine.Find("Bubble1");
    ASSERT_NE(bubble, nullptr);
    float startY = bubble->rect.anchoredPosition.y;
    engine.StepSeconds(4.0);
    float restY = bubble->rect.anchoredPosition.y;
    // The first bound shows that the bubble fell, the second that it did not drop through; the
    // further second of stepping tells resting from slow sinking.
    EXPECT_LT(restY, startY - 5.0f);
    EXPECT_GT(restY, -7.6f) << "held up by the floor";
    engine.StepSeconds(1.0);
    EXPECT_NEAR(bubble->rect.anchoredPosition.y, restY, 0.01f) << "at rest";
    ASSERT_NE(engine.Find("HomeButton"), nullptr);
    GameObject* shooter = engine.Find("Shooter");
    GameObject* target = engine.Find("Target3");
    Headless::Tap(engine, Headless::ScreenCentre(*target));
    engine.StepSeconds(0.8);
    EXPECT_EQ(shooter->WorldPosition(), target->WorldPosition());
}

}  // namespace
