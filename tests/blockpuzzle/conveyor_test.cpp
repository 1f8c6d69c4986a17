/*
 * Drives the block conveyor directly, without pointer input, through three bare slots and a
 * controller. A call to BlockSpawn changes the slots' children at once, while the blocks travel to
 * their new places only as the engine is stepped. The tests therefore check parents straight after
 * a call and positions after a measured time. They also cover empty slots, unknown keys, missing
 * templates or slots, and how Controller and Spawn differ in the templates they pick from.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/runtime.hpp"
#include "blockpuzzle/controller.hpp"
#include "blockpuzzle/spawn.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/widgets.hpp"

namespace {

// The name tells the templates apart when the picks are counted; the rest of the block is the same
// for all of them.
Prefab Block(const std::string& name) {
    return Prefab{name, [](GameObject& o) {
                      o.tag = "block";
                      o.rect.size = {40, 40};
                      o.AddComponent<Image>();
                  }};
}

class Conveyor : public ::testing::Test {
protected:
    // The slots are made before the controller, which is given references to them. They stand 150
    // units apart on one line, so a block's position tells which slot it has reached.
    Conveyor() {
        left = &Slot("LeftSlot", {-150, -300});
        middle = &Slot("MiddleSlot", {0, -300});
        right = &Slot("RightSlot", {150, -300});
        GameObject& o = engine.CreateObject("BlockController");
        controller = &o.AddComponent<Controller>();
        controller->blockPrefab = {Block("A"), Block("B"), Block("C")};
        controller->leftBlock = left->ref();
        controller->middleBlock = middle->ref();
        controller->rightBlock = right->ref();
    }
    GameObject& Slot(const char* name, Vec2 at) {
        GameObject& s = engine.CreateObject(name);
        s.rect.anchoredPosition = at;
        s.rect.scale = {0.5f, 0.5f};  // blocks keep their place on the canvas when they change slots
        return s;
    }
    // A failed ASSERT leaves only this helper, not the test that called it. The null check keeps
    // the two position reads from running on a missing block.
    static void ExpectAt(const GameObject* o, Vec2 p) {
        ASSERT_NE(o, nullptr);
        EXPECT_NEAR(o->WorldPosition().x, p.x, 0.01f) << o->name;
        EXPECT_NEAR(o->WorldPosition().y, p.y, 0.01f) << o->name;
    }
    Vec2 L() const { return left->WorldPosition(); }
    Vec2 M() const { return middle->WorldPosition(); }
    Vec2 R() const { return right->WorldPosition(); }

    // The runtime must stay declared before the engine reference, which is taken from it, and
    // members are initialised in the order of declaration.
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject *left, *middle, *right;
    Controller* controller;
};

TEST_F(Conveyor, ANewBlockAppearsAtTheEntryPointAndSlidesIntoTheLeftSlotInHalfASecond) {
    LogCapture log;
    controller->BlockSpawn("BlockLeft");
    ASSERT_EQ(left->children().size(), 1u) << "made a child of the left slot at once";
    GameObject* block = left->children().front();
    ExpectAt(block, L() + Vec2{-312, -150});
    EXPECT_EQ(block->rect.rotation, 0.0f);
    EXPECT_TRUE(log.Contains("BlockController", LogLevel::Info));
    // The logged point is the slot's place (-150, -300) counted from (270, 480): 270 - 150 = 120
    // and 480 - 300 = 180.
    EXPECT_TRUE(log.Contains("(120.00, 180.00, 0.00)", LogLevel::Info)) << "the left slot's point";
    engine.StepSeconds(0.45);
    EXPECT_GT((block->WorldPosition() - L()).Length(), 0.5f) << "still travelling";
    engine.StepSeconds(0.05);
    ExpectAt(block, L());
}

TEST_F(Conveyor, EachShiftHandsTheFirstBlocksOnAndARightShiftWithThreeFullSlotsPushesTheOldestOffTheEnd) {
    // The three calls run without a step between them. The first block enters the left slot, the
    // second call hands it to the middle, and the third hands it to the right and the second block
    // to the middle, so the slots end up with one block each.
    controller->BlockSpawn("BlockLeft");
    controller->BlockSpawn("BlockMiddle");
    controller->BlockSpawn("BlockRight");
    engine.StepSeconds(0.6);
    ASSERT_EQ(left->children().size(), 1u);
    ASSERT_EQ(middle->children().size(), 1u);
    ASSERT_EQ(right->children().size(), 1u);
    GameObject* first = right->children().front();  // the block that came in first has gone furthest
    GameObject* second = middle->children().front();
    GameObject* third = left->children().front();
    ExpectAt(first, R());
    ExpectAt(second, M());
    ExpectAt(third, L());

    // With all slots full, the second block joins the first in the right slot, the third goes to
    // the middle and a fourth enters on the left.
    controller->BlockSpawn("BlockRight");
    engine.StepSeconds(0.55);
    EXPECT_GT((third->WorldPosition() - M()).Length(), 0.5f) << "the shift takes 0.6 s";
    // 0.55 + 0.05 s completes the 0.6 s of the shift.
    engine.StepSeconds(0.05);
    ASSERT_EQ(right->children().size(), 2u) << "the old block and the one moved in";
    EXPECT_EQ(right->children()[0], first);
    EXPECT_EQ(right->children()[1], second);
    ExpectAt(second, R());
    // The old one is pushed off the conveyor's end, over the right edge, and then is gone.
    EXPECT_EQ(first->tag, "leaving");
    EXPECT_GT(first->WorldPosition().x, R().x + 300.0f);
    ASSERT_EQ(middle->children().size(), 1u);
    EXPECT_EQ(middle->children().front(), third);
    ExpectAt(third, M());
    ASSERT_EQ(left->children().size(), 1u);
    ExpectAt(left->children().front(), L());
    // The pushed-off block is still a child of the right slot when the shift ends; it is removed
    // within this further 0.1 s.
    engine.StepSeconds(0.1);
    ASSERT_EQ(right->children().size(), 1u) << "the right slot never piles up";
    EXPECT_EQ(right->children()[0], second);
}

TEST_F(Conveyor, AnEmptySlotHandsOnNothingAndTheNewBlockStillEnters) {
    LogCapture log;
    controller->BlockSpawn("BlockRight");
    EXPECT_TRUE(log.ContainsSubstring("MiddleSlot holds no block"));
    EXPECT_TRUE(log.ContainsSubstring("LeftSlot holds no block"));
    // An empty slot is a normal state of the conveyor: it is logged, but not as an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    engine.StepSeconds(0.6);
    EXPECT_TRUE(middle->children().empty());
    EXPECT_TRUE(right->children().empty());
    ASSERT_EQ(left->children().size(), 1u);
    ExpectAt(left->children().front(), L());

    // With the left slot full and the middle empty, a right shift fills the middle and the left.
    controller->BlockSpawn("BlockRight");
    engine.StepSeconds(0.6);
    EXPECT_EQ(left->children().size(), 1u);
    EXPECT_EQ(middle->children().size(), 1u);
    EXPECT_TRUE(right->children().empty());
}

TEST_F(Conveyor, AnUnknownKeyOnlyWritesTheDebugLines) {
    controller->BlockSpawn("BlockLeft");
    int objects = engine.ObjectCount();
    // Keys must match exactly, including case. The short form "Left" works for Spawn in the last
    // test but not for the controller.
    for (const char* key : {"", "blockleft", "Left", "BlockUp"}) {
        LogCapture log;
        controller->BlockSpawn(key);
        EXPECT_TRUE(log.Contains("BlockController", LogLevel::Info)) << key;
        EXPECT_EQ(engine.ObjectCount(), objects) << key;
        EXPECT_EQ(left->children().size(), 1u) << key;
    }
}

TEST_F(Conveyor, WithoutTemplatesTheShiftGoesOnAndNoBlockIsMade) {
    controller->BlockSpawn("BlockLeft");
    // The first block is made while templates still exist, so there is something to shift once
    // they are gone.
    controller->blockPrefab.clear();
    LogCapture log;
    controller->BlockSpawn("BlockMiddle");
    EXPECT_TRUE(log.ContainsSubstring("no block template"));
    // The shift comes through even though no block can follow it, which leaves the left slot
    // empty.
    EXPECT_TRUE(left->children().empty());
    EXPECT_EQ(middle->children().size(), 1u);
}

TEST_F(Conveyor, AControllerWithoutItsSlotsSaysSo) {
    // This key would not move anything into the right slot, yet one missing slot is enough to stop
    // the whole call.
    controller->rightBlock = {};
    LogCapture log;
    controller->BlockSpawn("BlockLeft");
    EXPECT_TRUE(log.ContainsSubstring("needs its three slots"));
    EXPECT_TRUE(left->children().empty());
}

TEST_F(Conveyor, TheControllerPicksAmongAllItsTemplatesAndSpawnAmongTheFirstThree) {
    controller->blockPrefab = {Block("A"), Block("B"), Block("C"), Block("D"), Block("E")};
    GameObject& spawnObject = engine.CreateObject("Spawner");
    auto& spawn = spawnObject.AddComponent<Spawn>();
    spawn.blockPrefab = controller->blockPrefab;
    spawn.LeftBlock = left->ref();
    spawn.middleBlock = middle->ref();
    spawn.rightBlock = right->ref();
    std::map<std::string, int> byController, bySpawn;
    // Nothing is handed on by these keys, so the blocks pile up in the left slot and back() is the
    // one just made.
    for (int i = 0; i < 200; ++i) {
        controller->BlockSpawn("BlockLeft");
        ++byController[left->children().back()->name];
        spawn.spawnBloack("Left");
        ++bySpawn[left->children().back()->name];
    }
    EXPECT_EQ(byController.size(), 5u);
    // 200 picks among 5 templates give about 40 each; the limit of 15 leaves wide room for chance.
    for (auto& [name, n] : byController) EXPECT_GT(n, 15) << name;
    EXPECT_EQ(bySpawn.size(), 3u);
    EXPECT_EQ(bySpawn.count("D") + bySpawn.count("E"), 0u);

    // With fewer than three templates some picks find none: reported, nothing made.
    spawn.blockPrefab = {Block("A")};
    LogCapture log;
    int made = 0;
    for (int i = 0; i < 30; ++i) {
        auto before = left->children().size();
        spawn.spawnBloack("Left");
        made += static_cast<int>(left->children().size() - before);
    }
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 30);
    EXPECT_EQ(log.Count(LogLevel::Error), 30 - made);
}

}  // namespace
