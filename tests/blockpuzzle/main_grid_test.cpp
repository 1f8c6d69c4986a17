/*
 * Runs MainGrid inside a real App::Runtime and checks the cells it makes, where they sit and what
 * it logs. The tests set columns, rows, gridSize and cellPrefab after AddComponent and before the
 * first engine.Step, because that step does the layout from the values it finds then. LogCapture
 * is opened ahead of the step for the same reason. Results are read back from the child objects,
 * from Cell(row, column) and from the grid's own anchored position, which the layout shifts.
 */
#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "blockpuzzle/main_grid.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/widgets.hpp"

namespace {

struct GridCase {
    const char* name;
    int columns, rows;
    float gridSize;
    int cells;         // made
    Vec2 lastCell;     // anchored position of the cell placed last
    Vec2 shift;        // how far the grid moved
    float width;       // columns x cell side
};

class MainGridLayout : public ::testing::TestWithParam<GridCase> {};

TEST_P(MainGridLayout, LaysOutSquareCellsAndCentresThemOnTheGridsAnchor) {
    const GridCase& c = GetParam();
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& gridObject = engine.CreateObject("Grid");
    gridObject.rect.anchoredPosition = {10.0f, 20.0f};
    auto& grid = gridObject.AddComponent<MainGrid>();
    grid.columns = c.columns;
    grid.rows = c.rows;
    grid.gridSize = c.gridSize;
    grid.cellPrefab = Prefab{"Cell", [](GameObject& o) { o.AddComponent<Image>(); }};
    LogCapture log;
    engine.Step(1.0 / 60.0);

    EXPECT_TRUE(log.Contains("OKAY", LogLevel::Info));
    ASSERT_EQ(static_cast<int>(gridObject.children().size()), c.cells);
    // The side comes from the rows alone, so it is the height that equals gridSize: 658 / 9 =
    // 73.111, and twelve such columns are 877.333 wide.
    const float side = c.gridSize / static_cast<float>(c.rows);
    GameObject* last = grid.Cell(c.rows - 1, c.columns - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last, gridObject.children().back()) << "row by row, column by column";
    EXPECT_NEAR(last->rect.anchoredPosition.x, c.lastCell.x, 1e-3f);
    EXPECT_NEAR(last->rect.anchoredPosition.y, c.lastCell.y, 1e-3f);
    EXPECT_NEAR(last->rect.size.x, side, 1e-4f);
    EXPECT_NEAR(last->rect.size.y, side, 1e-4f);
    EXPECT_NEAR(grid.Cell(0, 0)->rect.anchoredPosition.x, 0.0f, 1e-6f);
    EXPECT_NEAR(gridObject.rect.anchoredPosition.x, 10.0f + c.shift.x, 1e-3f);
    EXPECT_NEAR(gridObject.rect.anchoredPosition.y, 20.0f + c.shift.y, 1e-3f);
    EXPECT_NEAR(side * static_cast<float>(c.columns), c.width, 0.05f);
    EXPECT_TRUE(log.Contains(std::to_string(c.rows - 1) + " " + std::to_string(c.columns - 1), LogLevel::Info));
    // The 10 is the x set before the step, so the logged value is the one from before the shift;
    // in the Defaults case x is -282.444 afterwards.
    EXPECT_TRUE(log.ContainsSubstring("Grid position: 10"));
    EXPECT_EQ(grid.Cell(c.rows, 0), nullptr);
}

// The shift is minus half the last cell's offset, not half the width. Defaults: 8 x 73.111 =
// 584.889, halved 292.444. A single row or column has offset 0 on that axis, so OneCell does not
// move.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainGridLayout,
    ::testing::Values(GridCase{"Defaults", 9, 9, 658.0f, 81, {584.889f, 584.889f}, {-292.444f, -292.444f}, 658.0f},
                      GridCase{"TwelveByNine", 12, 9, 658.0f, 108, {804.222f, 584.889f}, {-402.111f, -292.444f}, 877.333f},
                      GridCase{"OneRow", 3, 1, 90.0f, 3, {180.0f, 0.0f}, {-90.0f, 0.0f}, 270.0f},
                      GridCase{"OneCell", 1, 1, 50.0f, 1, {0.0f, 0.0f}, {0.0f, 0.0f}, 50.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainGrid, TheDefaultsAreNineByNineAndSixFiveEight) {
    MainGrid grid;
    EXPECT_EQ(grid.columns, 9);
    EXPECT_EQ(grid.rows, 9);
    EXPECT_FLOAT_EQ(grid.gridSize, 658.0f);
}

TEST(MainGrid, BadDimensionsLogTheErrorMakeNoCellsAndLeaveTheGridInPlace) {
    struct Bad {
        int columns, rows;
        float gridSize;
    };
    // Each entry breaks one value with a zero or a negative. The runtime is rebuilt per entry so
    // that neither cells nor log lines carry over.
    for (Bad b : {Bad{9, 0, 658}, Bad{9, 9, 0}, Bad{0, 9, 658}, Bad{9, -2, 658}, Bad{9, 9, -5}}) {
        App::Runtime runtime;
        Engine& engine = runtime.engine();
        GameObject& gridObject = engine.CreateObject("Grid");
        gridObject.rect.anchoredPosition = {3.0f, 4.0f};
        auto& grid = gridObject.AddComponent<MainGrid>();
        grid.columns = b.columns;
        grid.rows = b.rows;
        grid.gridSize = b.gridSize;
        grid.cellPrefab = Prefab{"Cell", [](GameObject& o) { o.AddComponent<Image>(); }};
        LogCapture log;
        engine.Step(1.0 / 60.0);
        EXPECT_TRUE(log.Contains("Grid dimensions not set properly", LogLevel::Error))
            << b.columns << " x " << b.rows << ", " << b.gridSize;
        EXPECT_TRUE(gridObject.children().empty());
        EXPECT_EQ(gridObject.rect.anchoredPosition, Vec2(3.0f, 4.0f));
        EXPECT_EQ(grid.Cell(0, 0), nullptr);
    }
}

// No step is run, so no layout takes place, and the one object counted is the grid itself: neither
// call may create another.
TEST(MainGrid, SomethingDroppedOnTheGridIsOnlyLogged) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    auto& grid = engine.CreateObject("Grid").AddComponent<MainGrid>();
    LogCapture log;
    PointerEventData e;
    grid.OnDrop(e);
    grid.BlockSpawn(3, "stone");
    EXPECT_TRUE(log.Contains("OnDrop", LogLevel::Info));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(engine.ObjectCount(), 1);
}

}  // namespace
