/*
 * Runs the 2D physics world inside a full Runtime and checks its effect on objects. Stepping the
 * engine advances the world in fixed steps during the end stage of a frame, and positions pass
 * both ways between the bodies and rect.anchoredPosition. The tests read results from there, from
 * a body's velocity or from the world's step and body counts.
 */
#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics2d/box_collider2d.hpp"
#include "platform/physics2d/physics2d_world.hpp"
#include "platform/physics2d/rigidbody2d.hpp"

namespace {

// Makes a root object with a body and a matching box. The body is added before the collider,
// because a collider that finds none gives its object a static one, as the floor test shows.
GameObject& Box(Engine& engine, const char* name, Vec2 at, Vec2 size, BodyType type) {
    GameObject& o = engine.CreateObject(name);
    o.rect.anchoredPosition = at;
    o.rect.size = size;
    o.AddComponent<Rigidbody2D>().bodyType = type;
    o.AddComponent<BoxCollider2D>();
    return o;
}

TEST(Physics2D, TheWorldStepsAtItsFixedRateWhateverTheFrameRate) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    Physics2DWorld& world = runtime.physics();
    EXPECT_EQ(engine.Service<Physics2DWorld>(), &world);
    EXPECT_EQ(engine.FramePhaseNames(FrameStage::End),
              (std::vector<std::string>{"tweens", "physics", "audio", "prefs-flush", "present"}));
    // One second of frames at 60 fixed steps per second gives 60. The half second at 1/120 s below
    // adds 30, which needs the time left over from one frame to be carried into the next.
    engine.StepFrames(30, 1.0 / 30.0);
    EXPECT_EQ(world.stepCount(), 60) << "two fixed steps in each 1/30 s frame";
    engine.StepFrames(60, 1.0 / 120.0);
    EXPECT_EQ(world.stepCount(), 90) << "one step every other 1/120 s frame";
    // Ten seconds would need 600 steps; the cap keeps one long frame from causing a burst of
    // catching up.
    engine.Step(10.0);  // a stalled frame
    EXPECT_EQ(world.stepCount(), 90 + world.maxStepsPerCall);
}

TEST(Physics2D, ABoxFallsUnderGravityAndComesToRestOnAStaticFloor) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& floor = engine.CreateObject("Floor");
    floor.rect.anchoredPosition = {0, -1};
    floor.rect.size = {20, 2};
    floor.AddComponent<BoxCollider2D>();  // no rigid body: it stands as a static body
    ASSERT_NE(floor.GetComponent<Rigidbody2D>(), nullptr);
    EXPECT_EQ(floor.GetComponent<Rigidbody2D>()->bodyType, BodyType::Static);
    GameObject& box = Box(engine, "Box", {0, 5}, {1, 1}, BodyType::Dynamic);

    engine.StepSeconds(0.5);
    // Free fall: y = 5 - g t^2 / 2 = 3.77 after half a second (semi-implicit steps fall a little more).
    EXPECT_NEAR(box.rect.anchoredPosition.y, 5.0f - 9.81f * 0.125f, 0.1f);
    EXPECT_LT(box.GetComponent<Rigidbody2D>()->velocity().y, -4.0f);
    engine.StepSeconds(3.0);
    // The floor is 2 high and centred at -1, so its top is at 0 and a box 1 high rests with its
    // centre at 0.5.
    EXPECT_NEAR(box.rect.anchoredPosition.y, 0.5f, 0.03f) << "resting on the floor's top at 0";
    EXPECT_NEAR(floor.rect.anchoredPosition.y, -1.0f, 1e-6f);
}

TEST(Physics2D, AnObjectMovedByAComponentTakesItsBodyAlongAndAKinematicBodyKeepsItsVelocity) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& tile = Box(engine, "Tile", {0, 0}, {2, 2}, BodyType::Kinematic);
    auto& rb = *tile.GetComponent<Rigidbody2D>();
    rb.SetVelocity({-1.5f, 0});
    engine.StepSeconds(1.0);
    EXPECT_NEAR(tile.rect.anchoredPosition.x, -1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(tile.rect.anchoredPosition.y, 0.0f) << "kinematic bodies ignore gravity";
    // From -1.5 the move leads to 8.5, and another second at -1.5 per second ends at 7. A body
    // that ignored the move would pull the tile back to -3.
    tile.rect.anchoredPosition.x += 10.0f;  // a teleport, as a component would make it
    engine.StepSeconds(1.0);
    EXPECT_NEAR(tile.rect.anchoredPosition.x, 7.0f, 1e-3f);
    EXPECT_NEAR(rb.velocity().x, -1.5f, 1e-6f);
}

TEST(Physics2D, AHiddenBodyStopsAndADestroyedOneLeavesTheWorld) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& box = Box(engine, "Box", {0, 0}, {1, 1}, BodyType::Dynamic);
    EXPECT_EQ(runtime.physics().bodyCount(), 1);
    // Hiding suspends the body: half a second passes without any fall, and showing the box again
    // lets gravity act on it.
    box.SetActive(false);
    engine.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(box.rect.anchoredPosition.y, 0.0f);
    box.SetActive(true);
    engine.StepSeconds(0.5);
    EXPECT_LT(box.rect.anchoredPosition.y, -0.5f);
    engine.Destroy(&box);
    // Destroy takes effect at the end of a frame, so the body count can drop to 0 only after this
    // step.
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(runtime.physics().bodyCount(), 0);
    engine.StepSeconds(0.5);  // stepping on without it is fine
}

TEST(Physics2D, WithoutAWorldABodyReportsItAndDoesNothing) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    // Taken away before the box is made, so the new body finds no world when it looks for one.
    engine.Provide<Physics2DWorld>(nullptr);
    LogCapture log;
    GameObject& box = Box(engine, "Box", {0, 3}, {1, 1}, BodyType::Dynamic);
    EXPECT_TRUE(log.ContainsSubstring("has no physics world"));
    // Without a world the velocity has nowhere to be kept, so the call is harmless and velocity()
    // reads as zero.
    box.GetComponent<Rigidbody2D>()->SetVelocity({1, 1});
    EXPECT_EQ(box.GetComponent<Rigidbody2D>()->velocity(), Vec2(0, 0));
    engine.StepSeconds(0.5);
    EXPECT_EQ(box.rect.anchoredPosition, Vec2(0, 3));
}

}  // namespace
