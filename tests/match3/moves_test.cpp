/*
 * Plays swipes, touches and mouse input on a prepared board and follows each one from its
 * classification through acceptance or refusal to the clearing, the refill and the score. The
 * Moves fixture launches a board and keeps a letter plan of it, which a test edits with Put and
 * then paints onto the jewels with Fill. The grid's contents change as soon as a swipe is
 * accepted, while the score and the removal of cleared jewels come 0.05 s later and the slides
 * take longer still. Tests therefore step time between reading the cells, the score and the final
 * positions.
 */
#include <cmath>
#include <numbers>

#include "tests/support/input_steps.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/input.hpp"
#include "shell/pref_keys.hpp"
#include "tests/match3/board_fixture.hpp"

namespace {

// Swipes in pixels with y pointing up. Their length of 30 is well over the minimum of 5 that a
// swipe needs.
constexpr Vec2 kUp{0, 30}, kDown{0, -30}, kLeft{-30, 0}, kRight{30, 0};

// The plan in board is plain text, and changing it does nothing on screen until Fill is called.
// The base SetUp must run before Launch.
class Moves : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        Launch();
        board = NoMoveBoard();
    }
    std::vector<std::string> board;
};

TEST_F(Moves, SwipesAreClassifiedByLengthAndAngle) {
    // (3,4) has no move: every swipe that reaches CheckMatch is refused with a sound.
    Fill(board);
    // Angles run counter-clockwise from the right: 225 degrees at length 40 gives about (-28.3,
    // -28.3), which is down and left.
    auto at = [](float degrees, float length) {
        float rad = degrees * std::numbers::pi_v<float> / 180.0f;
        return Vec2{std::cos(rad) * length, std::sin(rad) * length};
    };
    // The limits lie between neighbouring rows of the table: 5 px counts and 4.9 does not, 20
    // degrees is still Right and 30 is already a diagonal. A diagonal is logged but tries no move,
    // hence no sound.
    struct Case {
        const char* name;
        Vec2 delta;
        const char* logLine;  // expected line, or nullptr for none
        int sounds;
    } cases[] = {
        {"exactly the minimum length counts", {5, 0}, "Move Right refused", 1},
        {"exactly the minimum length down", {0, -5}, "Move Down refused", 1},
        {"shorter than the minimum is ignored", {4.9f, 0}, nullptr, 0},
        {"20 degrees off the horizontal is Right", at(20, 40), "Move Right refused", 1},
        {"30 degrees off is a diagonal", at(30, 40), "Swipe.UpRight", 0},
        {"a diagonal down-left", at(225, 40), "Swipe.DownLeft", 0},
        {"straight up", {0, 40}, "Move Up refused", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        audio.ClearEvents();
        Swipe(3, 4, c.delta);
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine, LogLevel::Info));
        }
        EXPECT_FALSE(log.ContainsSubstring("accepted"));
        EXPECT_EQ(Count("wrong_match"), c.sounds);
        // An ignored swipe must leave no move line of either kind, accepted or refused.
        if (!c.logLine) {
            EXPECT_FALSE(log.ContainsSubstring("Move "));
        }
    }
}

TEST_F(Moves, PressesOutsideAJewelOrPastTheEdgeMakeNoMove) {
    Fill(board);
    {
        SCOPED_TRACE("top row swiped up");
        LogCapture log;
        // Row 9 is the top row, so there is no partner above it. The swipe ends with its own log
        // line before any match is tested, and so without the refusal sound.
        Swipe(9, 4, kUp);
        EXPECT_TRUE(log.Contains("Outside board", LogLevel::Info));
        EXPECT_EQ(Count("wrong_match"), 0);
    }
    {
        SCOPED_TRACE("a press on the margin of a cell hits the cell, not the jewel");
        Put(board, 3, 4, 'Y');
        Put(board, 4, 3, 'Y');
        Put(board, 4, 5, 'Y');  // (3,4) Up would be accepted
        Fill(board);
        LogCapture log;
        // An offset of 23 px lies between the two half sides, past the jewel's 20.2 and within the
        // cell's 25.2.
        Vec2 margin = JewelPixel(3, 4) + Vec2{0, -23};  // cell half side 25.2 px, jewel half side 20.2 px
        Press(margin);
        EXPECT_EQ(grid->ClickedObject().Get(), grid->CellAt(3, 4));
        engine->input().QueueMouseMove(margin + kUp);
        Step();
        Release(margin + kUp);
        EXPECT_FALSE(log.ContainsSubstring("Move "));
        EXPECT_EQ(Letter(3, 4), 'Y') << "nothing moved";
        EXPECT_EQ(Letter(4, 4), 'B');
    }
    {
        SCOPED_TRACE("a swipe that begins off the board acts on the jewel pressed last");
        LogCapture log;
        // The part before this one left the cell as the clicked object, so a tap on the jewel is
        // needed first. The press on the background then leaves that jewel remembered, and the 30
        // px measured from the background moves it up.
        Vec2 jewel = JewelPixel(3, 4);
        Press(jewel);
        Release(jewel);  // a tap: too short to be a swipe
        Vec2 outside{270, 60};
        ASSERT_EQ(engine->events().Raycast(outside)->name, "Background");
        Press(outside);
        Release(outside + kUp);
        EXPECT_TRUE(log.Contains("Move Up accepted", LogLevel::Info));
    }
}

TEST_F(Moves, OnlyTheFirstTouchCountsAndTheMouseIsIgnoredWhileAFingerIsDown) {
    Put(board, 3, 4, 'Y');
    Put(board, 4, 3, 'Y');
    Put(board, 4, 5, 'Y');
    Fill(board);
    LogCapture log;
    Input& in = engine->input();
    Vec2 jewel = JewelPixel(3, 4);
    // Finger 0 lands first and owns the gesture. Finger 1 and the mouse then make full 30 px
    // swipes on other jewels, and each would log a move line if it were read.
    in.QueueTouch(0, TouchPhase::Began, jewel);
    in.QueueTouch(1, TouchPhase::Began, JewelPixel(6, 6));
    Step();
    in.QueueTouch(1, TouchPhase::Ended, JewelPixel(6, 6) + kLeft);
    in.QueueMouseButton(0, true, JewelPixel(7, 7));
    Step();
    in.QueueMouseButton(0, false, JewelPixel(7, 7) + kDown);
    Step();
    EXPECT_FALSE(log.ContainsSubstring("Move ")) << "the second finger and the mouse made no move";
    // Finger 0 is measured from its own starting point, so its swipe must still count after the
    // other input has come and gone.
    in.QueueTouch(0, TouchPhase::Ended, jewel + kUp);
    Step();
    EXPECT_TRUE(log.Contains("Move Up accepted", LogLevel::Info));
}

TEST_F(Moves, TheMovedJewelCompletingARowClearsItAndRefillsEachColumn) {
    Put(board, 3, 4, 'Y');
    Put(board, 4, 3, 'Y');
    Put(board, 4, 5, 'Y');
    Fill(board);
    // Column lists a column's letters from row 0 upwards. The copies are taken before the swipe,
    // because the refill is already in the grid when Swipe returns.
    std::string before[3] = {Column(3), Column(4), Column(5)};
    GameObject* pressed = grid->JewelAt(3, 4);
    GameObject* partner = grid->JewelAt(4, 4);
    Vec2 partnerWorld = partner->WorldPosition();
    Swipe(3, 4, kUp);
    EXPECT_EQ(grid->JewelAt(3, 4), partner) << "the partner took the pressed jewel's cell";
    EXPECT_EQ(CountOnBoard("JewelBurst"), 3);
    // The cleared cells hold their new jewels at once, so the invariants must hold even while old
    // jewels are still drawn.
    EXPECT_TRUE(grid->CheckInvariants().empty()) << grid->CheckInvariants();
    EXPECT_TRUE(engine->tweens().IsMoving(pressed->ref())) << "cleared jewels stay on screen for 0.05 s";
    StepSeconds(0.05);
    EXPECT_FALSE(pressed->ref().Alive());
    EXPECT_EQ(grid->Score(), 21);
    EXPECT_EQ(Count("match"), 1);
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(partner->WorldPosition().x, partnerWorld.x);
    // One cell is 50.4 px high, and the partner went from row 4 down to row 3.
    EXPECT_NEAR(partner->WorldPosition().y, partnerWorld.y - 50.4f, 1e-3);
    for (int i = 0; i < 3; ++i) {
        int c = 3 + i;
        SCOPED_TRACE(c);
        // Removing index 4 from a column 0123456789 leaves 012356789, the nine letters expected in
        // rows 0 to 8. The new jewel in row 9 has a random colour, so it is tested only for being
        // there.
        std::string after = Column(c);
        // Rows 0..3 stay, rows 5..9 drop by one, row 9 is new.
        std::string expected = before[i].substr(0, 4) + before[i].substr(5, 5);
        if (c == 4) expected[3] = before[1][4];  // the partner moved down into (3, 4)
        EXPECT_EQ(after.substr(0, 9), expected) << before[i];
        EXPECT_NE(after[9], '.');
    }
    EXPECT_TRUE(grid->CheckInvariants().empty());
}

TEST_F(Moves, ALineOfFourScoresFourJewelsWithOneSound) {
    // The yellow rising from (3,4) fills the gap at (4,4) and joins columns 2, 3 and 5 into a line
    // of four. Each jewel is worth 7 points, so the score is 4 * 7 = 28.
    for (int c : {2, 3, 5}) Put(board, 4, c, 'Y');
    Put(board, 3, 4, 'Y');
    Fill(board);
    // Entry i belongs to column 2 + i. These references identify the jewels themselves, which
    // equal colours could not do.
    std::vector<ObjectRef> tops;
    for (int c = 2; c <= 5; ++c) tops.push_back(grid->JewelAt(9, c)->ref());
    Swipe(3, 4, kUp);
    EXPECT_EQ(CountOnBoard("JewelBurst"), 4);
    StepSeconds(0.05);
    EXPECT_EQ(grid->Score(), 28);
    EXPECT_EQ(Count("match"), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid->JewelAt(8, 2 + i), tops[static_cast<std::size_t>(i)].Get()) << "old tops dropped one row";
        EXPECT_NE(grid->JewelAt(9, 2 + i)->ref(), tops[static_cast<std::size_t>(i)]);
    }
}

TEST_F(Moves, AVerticalLineOfThreeDropsItsColumnByThree) {
    Put(board, 2, 5, 'Y');
    Put(board, 3, 5, 'Y');
    Put(board, 4, 4, 'Y');
    Fill(board);
    std::string before = Column(5);
    Swipe(4, 4, kRight);  // the yellow moves to (4, 5) over two yellows
    StepSeconds(0.05);
    EXPECT_EQ(grid->Score(), 21);
    std::string after = Column(5);
    // Rows 2 to 4 are cleared. The two below stay, the five above drop by three, and rows 7 to 9
    // take new jewels.
    EXPECT_EQ(after.substr(0, 2), before.substr(0, 2));
    EXPECT_EQ(after.substr(2, 5), before.substr(5, 5)) << "rows 5..9 end at rows 2..6";
    EXPECT_EQ(after.find('.'), std::string::npos);
    StepSeconds(1.0);
    // Each jewel ends on its own cell: the new ones entered in the order they were made.
    for (int r = 0; r < 10; ++r) EXPECT_EQ(grid->JewelAt(r, 5)->WorldPosition(), grid->CellAt(r, 5)->WorldPosition());
}

TEST_F(Moves, PrecedenceAndTheAcceptanceRules) {
    // In the T shape the yellow arrives at (4,4) and completes both row 4 and column 4. The row
    // wins, its three jewels score 3 * 7 = 21, and the column drops by one, so the yellows of rows
    // 5 and 6 end in rows 4 and 5.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> yellows;
        int row, column;
        Vec2 swipe;
        bool accepted;
        std::vector<std::pair<int, int>> stillYellow;  // after the clearing
        int score;
    } cases[] = {
        {"a T shape clears only its bar", {{4, 3}, {4, 5}, {5, 4}, {6, 4}, {3, 4}}, 3, 4, kUp, true,
         {{4, 4}, {5, 4}}, 21},
        {"the partner completes a row", {{3, 2}, {3, 3}, {4, 4}}, 3, 4, kUp, true, {}, 21},
        {"equal colours along a standing line", {{6, 3}, {6, 4}, {6, 5}}, 6, 4, kLeft, true, {}, 21},
        {"equal colours without a line are refused", {{6, 3}, {6, 4}}, 6, 4, kLeft, false, {{6, 3}, {6, 4}}, 0},
        {"a pattern of another direction is ignored", {{4, 3}, {4, 5}, {3, 4}}, 3, 4, kRight, false,
         {{4, 3}, {4, 5}, {3, 4}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own launch, as the expected scores and sound counts start from zero.
        Launch();
        auto b = NoMoveBoard();
        for (auto [r, col] : c.yellows) Put(b, r, col, 'Y');
        // The pressed jewel gets a colour that makes no line at (4,4), so the line must come from
        // the yellow partner coming down to (3,4). The case is picked by the word in its name, so
        // renaming it would drop this step.
        if (std::string(c.name).find("partner") != std::string::npos) Put(b, 3, 4, 'P');
        Fill(b);
        LogCapture log;
        Swipe(c.row, c.column, c.swipe);
        EXPECT_EQ(log.ContainsSubstring("accepted"), c.accepted);
        EXPECT_EQ(Count("wrong_match"), c.accepted ? 0 : 1);
        StepSeconds(0.05);
        EXPECT_EQ(grid->Score(), c.score);
        for (auto [r, col] : c.stillYellow) EXPECT_EQ(Letter(r, col), 'Y') << r << "," << col;
        EXPECT_TRUE(grid->CheckInvariants().empty()) << grid->CheckInvariants();
    }
}

TEST_F(Moves, SoundsFollowTheSoundFlag) {
    // The flag is changed after the board was launched, so it has to be read when a sound is due
    // and not once at the start.
    prefs.SetInt(Match3::PrefKeys::kSound, 0);
    Put(board, 3, 4, 'Y');
    Put(board, 4, 3, 'Y');
    Put(board, 4, 5, 'Y');
    Fill(board);
    Swipe(6, 6, kLeft);  // refused
    Swipe(3, 4, kUp);    // accepted
    StepSeconds(0.1);
    // The score proves that the accepted move did run, so the silence is not for want of a
    // clearing.
    EXPECT_EQ(grid->Score(), 21);
    EXPECT_EQ(Count("wrong_match") + Count("match"), 0);
}

TEST_F(Moves, ASwipeDuringTheRefillSlidesEachJewelToItsNewCell) {
    Put(board, 3, 4, 'Y');
    Put(board, 4, 3, 'Y');
    Put(board, 4, 5, 'Y');
    Fill(board);
    Swipe(3, 4, kUp);
    StepSeconds(0.2);  // column 4 is still sliding down
    GameObject* a = grid->JewelAt(6, 4);
    GameObject* b = grid->JewelAt(6, 5);
    ASSERT_TRUE(engine->tweens().IsMoving(a->ref()));
    // Single jewels are recoloured in place, since the refill has made the letter plan out of
    // date.
    grid->SetJewelColor(7, 5, "purple");
    grid->SetJewelColor(8, 5, "purple");
    grid->SetJewelColor(6, 4, "purple");  // (6,4) Right completes purple at rows 6..8 of column 5
    // The press aims at where the jewel is drawn at this moment, because it has not yet reached
    // its cell.
    Vec2 from = Headless::ScreenCentre(*a);
    Vec2 bWorld = b->WorldPosition();
    ObjectRef aRef = a->ref();  // `a` itself is freed once cleared
    Press(from);
    Release(from + kRight);
    EXPECT_EQ(grid->JewelAt(6, 4), b);
    StepSeconds(1.0);
    EXPECT_FALSE(aRef.Alive());
    EXPECT_NE(bWorld, b->WorldPosition());
    EXPECT_EQ(b->WorldPosition(), grid->CellAt(6, 4)->WorldPosition()) << "the partner ends on its new cell";
    // Columns 3 to 5 are those touched by the two clearings. Column 5 is refilled by both, so its
    // slides had to be redirected while under way.
    for (int r = 0; r < 10; ++r)
        for (int c = 3; c <= 5; ++c)
            EXPECT_EQ(grid->JewelAt(r, c)->WorldPosition(), grid->CellAt(r, c)->WorldPosition()) << r << "," << c;
    EXPECT_TRUE(grid->CheckInvariants().empty());
}

TEST_F(Moves, AClearedTopRowGetsNewJewelsFromJustAboveIt) {
    // The yellow from (8,4) rises between (9,3) and (9,5). With the top row cleared nothing above
    // can fall, and new jewels alone fill the gaps.
    Put(board, 9, 3, 'Y');
    Put(board, 9, 5, 'Y');
    Put(board, 8, 4, 'Y');
    Fill(board);
    // Rows 0 to 7 are compared. Row 8 is left out because the partner moves into it.
    std::string below = Column(4).substr(0, 8);
    Swipe(8, 4, kUp);
    GameObject* fresh = grid->JewelAt(9, 4);
    float above = fresh->WorldPosition().y - grid->CellAt(9, 4)->WorldPosition().y;
    EXPECT_GT(above, 5.5f) << "starts 6 units above the top cell (one frame of its slide done)";
    EXPECT_LE(above, 6.0f);
    EXPECT_EQ(fresh->WorldPosition().x, grid->CellAt(9, 4)->WorldPosition().x);
    StepSeconds(1.0);
    EXPECT_EQ(Column(4).substr(0, 8), below) << "no shift below the top row";
    EXPECT_EQ(fresh->WorldPosition(), grid->CellAt(9, 4)->WorldPosition());
}

}  // namespace

namespace {

TEST_F(Moves, ARefusedMoveShakesThePressedJewelTowardsTheSwipeTintsItAndLeavesTheBoard) {
    Fill(board);
    const auto colours = grid->ColorNames();
    const Vec2 home = grid->CellAt(3, 4)->WorldPosition();
    const Vec2 neighbour = grid->CellAt(3, 5)->WorldPosition();
    // Taken from two neighbouring cells, so the limits below follow the size at which the board is
    // drawn.
    const float cell = neighbour.x - home.x;
    struct Case {
        const char* name;
        Vec2 swipe, axis;
    } cases[] = {{"right", kRight, {1, 0}}, {"left", kLeft, {-1, 0}}, {"up", kUp, {0, 1}}, {"down", kDown, {0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio.ClearEvents();
        Swipe(3, 4, c.swipe);
        EXPECT_EQ(Count("wrong_match"), 1);
        Image* image = grid->JewelAt(3, 4)->GetComponent<Image>();
        EXPECT_EQ(image->color, grid->refusedTint) << "the refused jewel is tinted at once";
        float furthest = 0.0f, backwards = 0.0f, sideways = 0.0f;
        // Starting at -1 makes a missing swing back fail the order check below, since furthestAt <
        // backwardsAt cannot hold when backwardsAt was never set.
        double furthestAt = -1.0, backwardsAt = -1.0;
        double seconds = 0.0;
        for (; seconds < 0.45; seconds += step) {
            // The offset is projected on the swipe's axis: positive values lean towards the swipe
            // and negative ones away from it. Swapping the axis's x and y gives the perpendicular,
            // (1,0) becoming (0,1), for the sideways drift.
            Vec2 off = grid->JewelAt(3, 4)->WorldPosition() - home;
            if (off.Dot(c.axis) > furthest) furthest = off.Dot(c.axis), furthestAt = seconds;
            if (-off.Dot(c.axis) > backwards) backwards = -off.Dot(c.axis), backwardsAt = seconds;
            sideways = std::max(sideways, std::abs(off.Dot({c.axis.y, c.axis.x})));
            Step();
        }
        EXPECT_GT(furthest, 0.25f * cell) << "the shake is plain to see (a quarter of a cell and more)";
        EXPECT_LT(furthest, 0.5f * cell) << "the jewel stays on its side of the cell edge";
        EXPECT_LT(backwards, furthest) << "it swings back less far than it leant";
        EXPECT_LT(furthestAt, backwardsAt) << "it leans towards the swipe first";
        EXPECT_LT(sideways, 0.01f);
        // The 0.45 s of the loop must cover the whole shake, as the position is compared exactly
        // here and the next case starts from the same jewel.
        EXPECT_EQ(grid->JewelAt(3, 4)->WorldPosition(), home) << "it ends on its cell";
        EXPECT_EQ(image->color, Color::White()) << "and its tint is gone";
        EXPECT_EQ(grid->JewelAt(3, 5)->WorldPosition(), neighbour) << "the partner does not move";
        EXPECT_EQ(grid->ColorNames(), colours);
        EXPECT_TRUE(grid->CheckInvariants().empty()) << grid->CheckInvariants();
    }
}

}  // namespace
