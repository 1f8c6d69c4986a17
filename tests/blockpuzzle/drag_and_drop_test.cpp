/*
 * Plays the block puzzle with queued pointer events, mostly in the real scene. The helpers queue
 * an event in screen pixels and step one frame, so the engine handles a press, its moves and the
 * release one after another. Slot blocks and tray shapes behave differently: a slot block let go
 * without a drop target stays where it is, while a tray shape returns to its rest place. Both can
 * set the conveyor going, which is why the tests step the engine after a release before they look
 * at the slots. The last two tests use DragHandler on a lone block.
 */
#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "blockpuzzle/controller.hpp"
#include "blockpuzzle/drag_handler.hpp"
#include "blockpuzzle/drag_handler_script.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/headless/headless_input.hpp"
#include "tests/support/input_steps.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/input.hpp"
#include "platform/ui/widgets.hpp"
#include "scenes/scene_catalog.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The event is only queued here; it is the step that delivers it. Positions are in screen pixels,
// not canvas units.
void Press(Engine& e, Vec2 px) {
    e.input().QueueMouseButton(0, true, px);
    e.Step(kFrame);
}
void MoveTo(Engine& e, Vec2 px) {
    e.input().QueueMouseMove(px);
    e.Step(kFrame);
}
void Release(Engine& e, Vec2 px) {
    e.input().QueueMouseButton(0, false, px);
    e.Step(kFrame);
}

// The prototype scene as a player gets it, on a screen twice the canvas (pixels are not units).
class BlockPuzzleScene : public ::testing::Test {
protected:
    BlockPuzzleScene() : runtime(Config()) {
        engine.RegisterScene("BlockPuzzle", Scenes::BuildBlockPuzzle);
        engine.RegisterScene("Home", [](Engine& e) { e.CreateObject("HomeScene"); });
        engine.LoadScene("BlockPuzzle");
        engine.StepSeconds(2.5);  // the first shifts fill the three slots
        left = engine.Find("LeftSlot");
        middle = engine.Find("MiddleSlot");
        right = engine.Find("RightSlot");
    }
    // The fixed seed keeps the random choices the same from run to run.
    static App::RuntimeConfig Config() {
        App::RuntimeConfig c;
        c.seed = 7;
        c.screenSize = {1080, 1920};
        return c;
    }
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject *left = nullptr, *middle = nullptr, *right = nullptr;
};

TEST_F(BlockPuzzleScene, ShowsTheNineByNineGridAndThreeBlocksInTheSlotsAfterTheFirstShifts) {
    GameObject* grid = engine.Find("Grid");
    ASSERT_NE(grid, nullptr);
    // Nine rows of nine cells.
    ASSERT_EQ(grid->children().size(), 81u);
    const GameObject* last = grid->children().back();
    EXPECT_NEAR(last->rect.anchoredPosition.x, 584.889f, 1e-3f);
    EXPECT_NEAR(last->rect.anchoredPosition.y, 584.889f, 1e-3f);
    ASSERT_TRUE(left && middle && right);
    for (GameObject* slot : {left, middle, right}) {
        ASSERT_EQ(slot->children().size(), 1u) << slot->name;
        GameObject* block = slot->children().front();
        EXPECT_EQ(block->tag, "block");
        EXPECT_NEAR((block->WorldPosition() - slot->WorldPosition()).Length(), 0.0f, 0.01f) << slot->name;
    }
    EXPECT_NE(engine.Find("HomeButton"), nullptr);
    EXPECT_EQ(engine.Find("Tray")->children().size(), 3u);
}

TEST_F(BlockPuzzleScene, DraggingTheLeftBlockOntoTheMiddleSlotPutsItThereAndANewBlockEntersTheLeftSlot) {
    GameObject* dragged = left->children().front();
    GameObject* oldMiddle = middle->children().front();
    GameObject* oldRight = right->children().front();
    // Both points are taken before the press, because the press itself lifts the block away from
    // its rest place.
    Vec2 from = Headless::ScreenCentre(*dragged);
    Vec2 to = Headless::ScreenCentre(*middle);

    Press(engine, from);
    EXPECT_NEAR(dragged->rect.scale.x, 1.1f, 1e-6f);
    // The path is cut into six moves, one a frame, and the last lands exactly on the slot's
    // centre.
    for (int i = 1; i <= 6; ++i) MoveTo(engine, Lerp(from, to, static_cast<float>(i) / 6.0f));
    auto* group = dragged->GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha, 0.9f);
    EXPECT_FALSE(group->blocksRaycasts) << "the slot under the block must get the drop";
    // The capture starts just before the release, so lines from the press and the moves cannot
    // satisfy the check.
    LogCapture log;
    Release(engine, to);
    EXPECT_TRUE(log.Contains("OnDroPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP", LogLevel::Info));
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->blocksRaycasts);
    // Longer than the 0.6 s of a shift, so the block pushed off the right end has left its slot as
    // well.
    engine.StepSeconds(0.7);

    ASSERT_EQ(middle->children().size(), 1u);
    EXPECT_EQ(middle->children().front(), dragged);
    EXPECT_NEAR((dragged->WorldPosition() - middle->WorldPosition()).Length(), 0.0f, 0.01f);
    // The drop asks for the same kind of shift as a conveyor key: the middle block makes room by
    // moving right, and the left slot, emptied by the drag, is refilled.
    ASSERT_EQ(right->children().size(), 1u) << "the middle block moved on to the right slot, the old one off the end";
    EXPECT_EQ(right->children()[0], oldMiddle);
    (void)oldRight;
    ASSERT_EQ(left->children().size(), 1u) << "a new block entered the empty left slot";
    EXPECT_NE(left->children().front(), dragged);
    EXPECT_NEAR((left->children().front()->WorldPosition() - left->WorldPosition()).Length(), 0.0f, 0.01f);
}

TEST_F(BlockPuzzleScene, ABlockReleasedWithoutADropTargetStaysLiftedAndEnlarged) {
    GameObject* block = left->children().front();
    Vec2 rest = block->rect.anchoredPosition;
    Vec2 at = Headless::ScreenCentre(*block);
    // A tap is a press and a release with no movement, so the whole change in position is the lift
    // of 150 units, and nothing takes it back.
    Headless::Tap(engine, at);
    EXPECT_NEAR(block->rect.anchoredPosition.x, rest.x, 1e-4f);
    EXPECT_NEAR(block->rect.anchoredPosition.y, rest.y + 150.0f, 1e-4f);
    EXPECT_NEAR(block->rect.scale.x, 1.1f, 1e-6f);

    // Dragged over the background, which takes no drop: it stays where it was let go.
    GameObject* other = right->children().front();
    Vec2 otherRest = other->rect.anchoredPosition;
    Vec2 from = Headless::ScreenCentre(*other);
    Vec2 to = from + Vec2{0, 400};  // 400 pixels = 200 canvas units = 400 units of the half-size stage
    Press(engine, from);
    for (int i = 1; i <= 4; ++i) MoveTo(engine, Lerp(from, to, static_cast<float>(i) / 4.0f));
    Release(engine, to);
    // A full second gives a shift time to show itself, if the release had started one by mistake.
    engine.StepSeconds(1.0);
    EXPECT_EQ(other->parent(), right);
    // The lift and the drag add up: the block ends 150 + 400 = 550 units above its rest place.
    EXPECT_NEAR(other->rect.anchoredPosition.y, otherRest.y + 150.0f + 400.0f, 0.01f);
    EXPECT_NEAR(other->rect.scale.x, 1.1f, 1e-6f);
    EXPECT_FLOAT_EQ(other->GetComponent<CanvasGroup>()->alpha, 1.0f);
    EXPECT_TRUE(other->GetComponent<CanvasGroup>()->blocksRaycasts);
    EXPECT_EQ(left->children().size(), 1u) << "no drop, no shift";
}

TEST_F(BlockPuzzleScene, ATrayShapeGrowsToTheGridsCellWhilePressedAndGoesBackOnRelease) {
    GameObject* shape = engine.Find("Tray")->children().front();
    // Noted before the release, since the shift that follows moves this block to the right slot.
    GameObject* middleBefore = middle->children().front();
    Vec2 rest = shape->rect.anchoredPosition;
    Vec2 from = Headless::ScreenCentre(*shape);
    Press(engine, from);
    EXPECT_NEAR(shape->rect.scale.x, 2.33f, 1e-6f);
    EXPECT_NEAR(shape->rect.anchoredPosition.y, rest.y + 150.0f, 1e-4f);
    // One of its squares is now about as large on the canvas as a grid cell.
    Vec2 bl, squareSize, cellSize;
    shape->children().front()->WorldRect(bl, squareSize);
    engine.Find("Grid")->children().front()->WorldRect(bl, cellSize);
    // The gap of 4 units beside a square is scaled by the shape's 2.33 and the stage's 0.5, which
    // adds 4.66 to the square before it is compared with the cell.
    EXPECT_NEAR(squareSize.x + 4.0f * 2.33f * 0.5f, cellSize.x, 0.5f);
    MoveTo(engine, from + Vec2{0, 300});
    MoveTo(engine, from + Vec2{0, 1000});
    EXPECT_FALSE(shape->GetComponent<CanvasGroup>()->blocksRaycasts);
    LogCapture log;
    Release(engine, from + Vec2{0, 1000});  // over the grid: logged there, nothing placed
    EXPECT_TRUE(log.Contains("Block reset done", LogLevel::Info));
    EXPECT_TRUE(log.Contains("OnDrop", LogLevel::Info));
    // Scale and position are compared exactly: the release puts back the values from before the
    // press, so no rounding is expected.
    EXPECT_EQ(shape->rect.scale, Vec2(1.0f, 1.0f));
    EXPECT_EQ(shape->rect.anchoredPosition, rest);
    engine.StepSeconds(0.7);
    ASSERT_EQ(right->children().size(), 1u);
    EXPECT_EQ(right->children()[0], middleBefore) << "the release asked the conveyor for a right shift";
    EXPECT_EQ(shape->parent(), engine.Find("Tray")) << "a tray shape stays in the tray";
}

// The flag is static and so shared by all handlers. While it is set the pointer calls still arrive
// and are logged, but the block is neither lifted, enlarged nor reset.
TEST(DragHandler, DoesNothingWhileABlockIsPlacedOnTheGrid) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& block = engine.CreateObject("Block");
    block.AddComponent<Image>();
    auto& drag = block.AddComponent<DragHandler>();
    EXPECT_EQ(drag.Offset, Vec2(0.0f, 150.0f));
    ASSERT_NE(block.GetComponent<CanvasGroup>(), nullptr) << "a group is added when the block has none";
    DragHandler::placedOnGrid = true;
    Vec2 at = Headless::ScreenCentre(block);
    LogCapture log;
    Headless::Swipe(engine, at, at + Vec2{0, 100});
    // Cleared before the checks, so that a failure among them cannot leave the flag set for later
    // tests.
    DragHandler::placedOnGrid = false;
    EXPECT_TRUE(log.ContainsSubstring("DragHandler OnPointerDown"));
    EXPECT_TRUE(log.ContainsSubstring("DragHandler OnPointerUp"));
    EXPECT_FALSE(log.Contains("Block reset done", LogLevel::Info));
    EXPECT_EQ(block.rect.anchoredPosition, Vec2(0, 0));
    EXPECT_EQ(block.rect.scale, Vec2(1, 1));
}

TEST(DragHandler, WithoutAControllerTheReleaseResetsTheBlockAndSaysWhatIsMissing) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& block = engine.CreateObject("Block");
    // A rest place away from the origin shows that the release returns the block to where it was,
    // not to zero.
    block.rect.anchoredPosition = {20, 30};
    block.AddComponent<Image>();
    block.AddComponent<DragHandler>();
    LogCapture log;
    Headless::Tap(engine, Headless::ScreenCentre(block));
    // The missing controller stops only the request for a shift; the block still goes back to its
    // place.
    EXPECT_TRUE(log.ContainsSubstring("has no controller"));
    EXPECT_EQ(block.rect.anchoredPosition, Vec2(20, 30));
}

}  // namespace
