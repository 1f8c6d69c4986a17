// The scroll view: content stacked and sized from its children, scrolled by dragging and by the
// mouse wheel within its bounds, and clipped to the viewport both when drawn and when hit.
#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "platform/ui/draw_list.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/input.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/widgets.hpp"
#include "tests/support/input_steps.hpp"

namespace {

// Sets up a canvas, a viewport in its middle and ten stacked rows as the viewport's content, then
// steps one frame so that the tests start from a finished layout. Canvas coordinates grow upwards,
// so rows further down have smaller y.
class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& canvas = engine.CreateObject("Canvas");
        // Anchor and pivot at zero put the canvas's lower left corner at the origin, which the
        // fixed coordinates in the tests rely on.
        canvas.rect.anchor = {0, 0};
        canvas.rect.pivot = {0, 0};
        canvas.rect.size = {540, 960};
        GameObject& viewport = engine.CreateObject("Viewport", &canvas);
        viewport.rect.size = {400, 300};  // centred: x 70..470, y 330..630
        viewport.AddComponent<Image>().color = Color{255, 255, 255, 40};
        scroll = &viewport.AddComponent<ScrollView>();
        content = &engine.CreateObject("Content", &viewport);
        // Only a starting size: the view sets the height from the rows, 870 after the first step.
        content->rect.size = {400, 300};
        scroll->content = content->ref();
        for (int i = 0; i < 10; ++i) {
            GameObject& row = engine.CreateObject("Row" + std::to_string(i), content);
            row.rect.size = {380, 80};
            row.AddComponent<Image>();
            rows.push_back(&row);
        }
        engine.Step(1.0 / 60);
    }
    Vec2 Centre(GameObject& o) {
        Vec2 bl, size;
        o.WorldRect(bl, size);
        return bl + size * 0.5f;
    }
    // Must stay above engine, which is a reference taken from it during initialisation.
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    ScrollView* scroll = nullptr;
    GameObject* content = nullptr;
    std::vector<GameObject*> rows;
};

TEST_F(ScrollViewTest, StacksTheChildrenAndSizesTheContentFromThem) {
    // 8 of padding at each end, ten rows of 80 and nine gaps of 6: 870. The viewport shows 300 of
    // that, which leaves 570 to scroll.
    EXPECT_FLOAT_EQ(content->rect.size.y, 8 + 10 * 80 + 9 * 6 + 8);
    EXPECT_FLOAT_EQ(scroll->MaxScroll(), 870 - 300);
    EXPECT_FLOAT_EQ(Centre(*rows[0]).y, 630 - 8 - 40) << "the first row under the viewport's top";
    EXPECT_FLOAT_EQ(Centre(*rows[1]).y, 630 - 8 - 80 - 6 - 40);
    rows[1]->SetActive(false);
    engine.Step(1.0 / 60);
    // Row 2 moves up into the place row 1 had, at y 496; the gap next to the hidden row goes too.
    EXPECT_FLOAT_EQ(Centre(*rows[2]).y, 630 - 8 - 80 - 6 - 40) << "a hidden child takes no room";
    // Leaves row 0 as the only visible child. The content then needs 8 + 80 + 8 = 96, less than
    // the viewport's 300, so the 500 asked for below must fall back to 0.
    for (int i = 2; i < 10; ++i) engine.Destroy(rows[static_cast<std::size_t>(i)]);
    scroll->SetScrollPosition(500);
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(scroll->MaxScroll(), 0) << "one row fits";
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), 0) << "the position stays within the content";
}

TEST_F(ScrollViewTest, DragAndWheelScrollWithinTheContent) {
    Vec2 middle{270, 480};
    Headless::Swipe(engine, middle, middle + Vec2{0, 200}, 2);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), 200) << "dragging up shows what lies further down";
    // From 200, a drag of 500 downwards would give -300, which is held at 0.
    Headless::Swipe(engine, middle, middle - Vec2{0, 500}, 2);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), 0) << "never above the top";
    engine.input().QueueMouseMove(middle);
    engine.input().QueueScroll(3);
    engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), 3 * scroll->wheelStep);
    engine.input().QueueScroll(100);
    engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), scroll->MaxScroll()) << "never past the end";
    // The position is at the end, where scrolling by -5 would show as a move back, so an unchanged
    // value proves that the wheel was ignored.
    engine.input().QueueMouseMove({20, 20});  // outside the view: the wheel does nothing to it
    engine.input().QueueScroll(-5);
    engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), scroll->MaxScroll());
    // The parent is the canvas: hiding an ancestor is enough to reset the view.
    scroll->gameObject().parent()->SetActive(false);
    scroll->gameObject().parent()->SetActive(true);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), 0) << "shown again, it starts at the top";
}

TEST_F(ScrollViewTest, WhatLiesOutsideTheViewportIsNeitherDrawnNorHit) {
    DrawListBuilder builder;
    std::vector<DrawItem> list;
    builder.Build(engine, list);
    // The viewport itself and the rows that reach into it: rows 0 to 3 (row 3 spans 362..282 under the top).
    ASSERT_EQ(list.size(), 1u + 4u);
    EXPECT_FALSE(list[0].clipped);
    for (std::size_t i = 1; i < list.size(); ++i) {
        EXPECT_TRUE(list[i].clipped);
        EXPECT_EQ(list[i].clipBottomLeft, (Vec2{70, 330}));
        EXPECT_EQ(list[i].clipSize, (Vec2{400, 300}));
    }
    Vec2 belowView = Centre(*rows[5]);
    // Guards the next check: row 5 has to be centred below the viewport's lower edge, or a missed
    // hit would prove nothing.
    ASSERT_LT(belowView.y, 330);
    EXPECT_EQ(engine.events().Raycast(engine.CanvasToScreen(belowView)), nullptr) << "a row scrolled away is not hit";
    EXPECT_EQ(engine.events().Raycast(engine.CanvasToScreen(Centre(*rows[0]))), rows[0]);
    scroll->SetScrollPosition(scroll->MaxScroll());
    // No frame is stepped after SetScrollPosition, so the rows must move at once. Row 9 goes from
    // y -192 to 378, inside 330..630.
    EXPECT_EQ(engine.events().Raycast(engine.CanvasToScreen(Centre(*rows[9]))), rows[9]);
}

}  // namespace
