// What the board shows a player who waits or touches it: the hint after five seconds without a
// touch or a move, the jewel held down, a jewel tapped and then swapped by tapping a neighbour.
#include "match3/move_hint.hpp"
#include "platform/engine/log.hpp"
#include "shell/pref_keys.hpp"
#include "tests/match3/board_fixture.hpp"
#include "tests/support/input_steps.hpp"

namespace {

constexpr Vec2 kRight{30, 0};

class HintAndTouch : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        Launch();
    }
    // The board of the report: no move but two standing lines, a yellow row at row 2 (columns
    // 1 to 3) and a purple column at column 7 (rows 5 to 7).
    static std::vector<std::string> TwoStandingLines() {
        auto b = NoMoveBoard();
        for (int c = 1; c <= 3; ++c) Put(b, 2, c, 'Y');
        for (int r = 5; r <= 7; ++r) Put(b, r, 7, 'P');
        return b;
    }
    GameObject* Hint() const { return Find("Hint"); }
    GameObject* Selection() const { return Find("Selection"); }
    void Tap(int row, int column) {
        Vec2 at = JewelPixel(row, column);
        Press(at);
        Release(at);
    }
};

TEST_F(HintAndTouch, TwoStandingLinesAndNoOtherMoveShowTheHintAfterFiveSecondsUntilTheNextTouch) {
    Fill(TwoStandingLines());
    ASSERT_EQ(grid->AvailableMoves().size(), 6u) << "only the six jewels of the two lines can move";
    StepSeconds(4.9);
    EXPECT_FALSE(Hint()->activeSelf()) << "not before five seconds";
    StepSeconds(0.2);
    ASSERT_TRUE(Hint()->activeSelf());
    // The first line the search finds, shown as the swipe that clears it: (2,1) onto (2,2).
    const Vec2 from = grid->CellAt(2, 1)->WorldPosition(), to = grid->CellAt(2, 2)->WorldPosition();
    EXPECT_NEAR(Hint()->WorldPosition().x, from.x, 0.01);
    EXPECT_NEAR(Hint()->WorldPosition().y, from.y, 0.01);
    Vec2 arrow = Hint()->FindChild("Arrow")->WorldPosition();
    EXPECT_GT(arrow.x, from.x) << "the arrow points at the partner";
    EXPECT_LT(arrow.x, to.x);
    EXPECT_NEAR(arrow.y, from.y, 0.01);

    // The next touch takes it away, wherever it lands (here the background of the top corner);
    // it comes back after five more seconds.
    const Vec2 corner = engine->CanvasToScreen({5, 955});
    Press(corner);
    EXPECT_FALSE(Hint()->activeSelf());
    Release(corner);
    StepSeconds(4.8);
    EXPECT_FALSE(Hint()->activeSelf());
    StepSeconds(0.3);
    EXPECT_TRUE(Hint()->activeSelf());

    // The hinted swipe clears the line; the other line is hinted within six seconds of the move.
    Swipe(2, 1, kRight);
    EXPECT_FALSE(Hint()->activeSelf());
    StepSeconds(0.1);
    EXPECT_EQ(grid->Score(), 21);
    bool shown = false;
    for (double t = 0; t < 6.0 && !shown; t += step) {
        Step();
        shown = Hint()->activeSelf();
    }
    EXPECT_TRUE(shown) << "a hint within six seconds of the last move";
}

TEST_F(HintAndTouch, NoHintOnceTheGameIsOver) {
    Fill(OneMove());
    Swipe(3, 4, {0, 30});
    Fill(NoMoveBoard());
    StepSeconds(0.1);
    ASSERT_TRUE(grid->IsGameOver());
    StepSeconds(10.0);
    EXPECT_FALSE(Hint()->activeSelf());
}

TEST_F(HintAndTouch, AHeldJewelIsRaisedAndRingedAndATapThenANeighbourSwapsThem) {
    Fill(OneMove());
    GameObject* jewel = grid->JewelAt(3, 4);
    Press(JewelPixel(3, 4));
    EXPECT_GT(jewel->rect.scale.x, 1.05f) << "held, the jewel is drawn larger";
    ASSERT_TRUE(Selection()->activeSelf()) << "and ringed";
    EXPECT_EQ(Selection()->WorldPosition(), jewel->WorldPosition());
    Release(JewelPixel(3, 4));
    EXPECT_EQ(grid->SelectedJewel(), jewel) << "a tap selects it";
    EXPECT_TRUE(Selection()->activeSelf());

    // A second tap on a neighbour swaps the two, as the swipe would.
    Tap(4, 4);
    EXPECT_EQ(grid->SelectedJewel(), nullptr);
    StepSeconds(0.1);
    EXPECT_EQ(grid->Score(), 21) << "the yellow row is cleared";
    EXPECT_FALSE(Selection()->activeSelf());
    EXPECT_TRUE(grid->CheckInvariants().empty()) << grid->CheckInvariants();
}

TEST_F(HintAndTouch, TapsSelectDeselectAndMoveTheSelectionAndARefusedPairIsShown) {
    Fill(NoMoveBoard());
    const auto colours = grid->ColorNames();
    struct Step {
        const char* name;
        int row, column;
        int selectedRow;  // -1: nothing selected afterwards
        int selectedColumn;
    } steps[] = {
        {"a tap selects", 3, 4, 3, 4},
        {"a tap on the same jewel lets it go", 3, 4, -1, -1},
        {"a tap selects again", 3, 4, 3, 4},
        {"a tap on a jewel that is no neighbour selects that one", 6, 6, 6, 6},
        {"a diagonal neighbour is no neighbour either", 7, 7, 7, 7},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Tap(s.row, s.column);
        GameObject* want = s.selectedRow < 0 ? nullptr : grid->JewelAt(s.selectedRow, s.selectedColumn);
        EXPECT_EQ(grid->SelectedJewel(), want);
        EXPECT_EQ(Selection()->activeSelf(), want != nullptr);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                EXPECT_EQ(grid->JewelAt(r, c)->rect.scale.x > 1.0f, grid->JewelAt(r, c) == want) << r << "," << c;
    }
    // A neighbour whose swap makes no line: refused, shown and sounded; the board stays.
    audio.ClearEvents();
    Tap(7, 8);
    EXPECT_EQ(Count("wrong_match"), 1);
    EXPECT_EQ(grid->JewelAt(7, 7)->GetComponent<Image>()->color, grid->refusedTint);
    EXPECT_EQ(grid->SelectedJewel(), nullptr);
    StepSeconds(0.5);
    EXPECT_EQ(grid->ColorNames(), colours);
}

TEST_F(HintAndTouch, ATapOnAPanelOverTheBoardSelectsNothing) {
    Fill(OneMove());
    Headless::Tap(*engine, Headless::ScreenCentre(*Find("DifficultyButton")));
    ASSERT_TRUE(Find("DifficultyPanel")->activeSelf());
    Tap(3, 4);  // lands on the panel's shade
    EXPECT_EQ(grid->SelectedJewel(), nullptr);
    EXPECT_FALSE(Selection()->activeSelf());
}

}  // namespace
