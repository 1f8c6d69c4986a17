// The board's rules on colour ids, without an engine: the move patterns one by one, the search
// for a move and the line it names, the swipe classes at the edges of their cones, and that the
// rules stay free of the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "match3/board_rules.hpp"

namespace {

using Match3::BoardRules;
using Match3::SwipeKind;

// Rows top first, one letter per cell: 'A'.. are colours 1.., '.' is no jewel.
BoardRules Board(const std::vector<std::string>& topFirst) {
    BoardRules rules;
    int rows = static_cast<int>(topFirst.size());
    int columns = static_cast<int>(topFirst[0].size());
    rules.Reset(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            char letter = topFirst[static_cast<std::size_t>(rows - 1 - r)][static_cast<std::size_t>(c)];
            rules.SetColor(r, c, letter == '.' ? 0 : static_cast<std::uint16_t>(letter - 'A' + 1));
        }
    return rules;
}

// A 7 x 7 board without a move (colours B, C, D in diagonal stripes), with colour A in the centre
// (3, 3) and in the two cells of one pattern relative to it.
BoardRules CentreWithPattern(int r1, int c1, int r2, int c2) {
    std::vector<std::string> rows(7, std::string(7, ' '));
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) rows[static_cast<std::size_t>(6 - r)][static_cast<std::size_t>(c)] = "BCD"[(r + c) % 3];
    for (auto [r, c] : {std::pair{3, 3}, std::pair{3 + r1, 3 + c1}, std::pair{3 + r2, 3 + c2}})
        rows[static_cast<std::size_t>(6 - r)][static_cast<std::size_t>(c)] = 'A';
    return Board(rows);
}

constexpr std::uint16_t A = 1, B = 2;

TEST(BoardRules, EachMovePatternHoldsForItsDirectionOnly) {
    struct Case {
        const char* name;
        int direction;  // 0 Up, 1 Down, 2 Left, 3 Right
        int r1, c1, r2, c2;
    } cases[] = {
        {"U1", 0, 1, -1, 1, 1},   {"U2", 0, 1, 1, 1, 2},    {"U3", 0, 1, -1, 1, -2},  {"U4", 0, 2, 0, 3, 0},
        {"D1", 1, -1, -1, -1, 1}, {"D2", 1, -1, 1, -1, 2},  {"D3", 1, -1, -1, -1, -2}, {"D4", 1, -2, 0, -3, 0},
        {"L1", 2, 1, -1, -1, -1}, {"L2", 2, 0, -2, 0, -3},  {"L3", 2, 1, -1, 2, -1},  {"L4", 2, -1, -1, -2, -1},
        {"R1", 3, 1, 1, -1, 1},   {"R2", 3, 0, 2, 0, 3},    {"R3", 3, 1, 1, 2, 1},    {"R4", 3, -1, 1, -2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BoardRules rules = CentreWithPattern(k.r1, k.c1, k.r2, k.c2);
        for (int d = 0; d < 4; ++d) {
            EXPECT_EQ(rules.IsSwapable(3, 3, A, d), d == k.direction) << "direction " << d;
            EXPECT_EQ(rules.Accepts(3, 3, d), d == k.direction) << "direction " << d;
        }
        EXPECT_TRUE(rules.IsSwapable(3, 3, A, -1)) << "any direction";
        EXPECT_FALSE(rules.IsSwapable(3, 3, B, -1)) << "the colour under test, not the cell's";
        EXPECT_TRUE(rules.AnyMove());
        EXPECT_TRUE(rules.FindMove(nullptr));

        // One cell of the pair alone is no move.
        BoardRules half = CentreWithPattern(k.r1, k.c1, k.r1, k.c1);
        EXPECT_FALSE(half.IsSwapable(3, 3, A, -1));
        EXPECT_FALSE(half.AnyMove());
        EXPECT_FALSE(half.FindMove(nullptr));
    }
}

TEST(BoardRules, PatternsAndLinesStopAtTheEdgesAndDoNotWrapIntoTheNextRow) {
    // Row 0 ends in B at column 3; row 1 starts with A A. R2 from (0, 2) would need columns 4 and 5.
    BoardRules rules = Board({
        "CDBC",
        "AADB",
        "BCAB",
    });
    EXPECT_FALSE(rules.IsSwapable(0, 2, A, 3)) << "R2 past the right edge";
    EXPECT_FALSE(rules.IsSwapable(1, 0, A, 2)) << "column 0 cannot move left";
    EXPECT_FALSE(rules.HorizontalMatch(0, 3, A)) << "the run of row 1 is not to the right of row 0";
    EXPECT_TRUE(rules.HorizontalMatch(1, 2, A)) << "A A then the tested cell";
    EXPECT_FALSE(rules.VerticalMatch(2, 0, A)) << "A below once only";
    EXPECT_TRUE(rules.VerticalMatch(2, 3, B)) << "B twice below";
}

TEST(BoardRules, TheSearchNamesTheFirstTestAndCellRowZeroFirst) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        const char* how;  // nullptr: no move
    } cases[] = {
        {"no move", {"BCDB", "CDBC", "DBCD"}, nullptr},
        {"a standing row is found at its left end", {"BCDB", "CDBC", "AAAD"},
         "Match available: HorizontalMatch at (0, 0)"},
        {"a standing column", {"ACDB", "ADBC", "ABCD"}, "Match available: VerticalMatch at (0, 0)"},
        {"a move of the corner jewel (U2)", {"BCDB", "CAAC", "ADBD"}, "Match available: IsSwapable at (0, 0)"},
        {"row 0 has no move, so the first cell of row 1 is named", {"BCDB", "CDCC", "DBCD"},
         "Match available: IsSwapable at (1, 0)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BoardRules rules = Board(k.board);
        std::string how = "untouched";
        EXPECT_EQ(rules.FindMove(&how), k.how != nullptr);
        EXPECT_EQ(how, k.how ? k.how : "untouched");
        EXPECT_EQ(rules.AnyMove(), k.how != nullptr) << "the bit boards agree";
    }
}

// The hint and the built-in player take their moves from the search: each must be a swipe the
// board accepts, a standing line must be shown as the swipe that clears it, and the list is empty
// exactly when the game-over test finds nothing.
TEST(BoardRules, TheSearchNamesASwipeTheBoardAcceptsForEveryCellWithAMove) {
    using Match3::BoardMove;
    struct Case {
        const char* name;
        std::vector<std::string> board;
        std::vector<BoardMove> moves;  // row, column, direction (0 Up, 1 Down, 2 Left, 3 Right)
    } cases[] = {
        {"no move", {"BCDB", "CDBC", "DBCD"}, {}},
        {"a standing row: each jewel of it is swiped onto its equal neighbour",
         {"BCDB", "CDBC", "AAAD"}, {{0, 0, 3}, {0, 1, 3}, {0, 2, 2}}},
        {"a standing column, swiped up, the top one down", {"ACDB", "ADBC", "ABCD"}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}}},
        {"the corner jewel up (U2)", {"BCDB", "CAAC", "ADBD"}, {{0, 0, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BoardRules rules = Board(k.board);
        EXPECT_EQ(rules.Moves(), k.moves);
        BoardMove first{-1, -1, -1};
        EXPECT_EQ(rules.FindMove(nullptr, &first), !k.moves.empty());
        if (!k.moves.empty()) {
            EXPECT_EQ(first, k.moves.front()) << "the hint is the search's first move";
        }
    }
    // Random 5 x 5 boards of seven colours: the list agrees with the game-over test, and every move in it
    // is accepted by the board's own rule.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
    int withMoves = 0;
    for (int n = 0; n < 2000; ++n) {
        BoardRules rules;
        rules.Reset(5, 5);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) rules.SetColor(r, c, static_cast<std::uint16_t>(1 + next() % 7));
        std::vector<BoardMove> moves = rules.Moves();
        ASSERT_EQ(moves.empty(), !rules.AnyMove()) << "board " << n;
        withMoves += !moves.empty();
        for (const BoardMove& m : moves) {
            int r2 = m.row + Match3::kNeighbour[m.direction][0], c2 = m.column + Match3::kNeighbour[m.direction][1];
            ASSERT_TRUE(r2 >= 0 && r2 < 5 && c2 >= 0 && c2 < 5) << "board " << n;
            ASSERT_TRUE(rules.Accepts(m.row, m.column, m.direction)) << "board " << n << " cell " << m.row << "," << m.column;
        }
    }
    EXPECT_GT(withMoves, 200) << "many random boards have moves: the check is not vacuous";
    EXPECT_LT(withMoves, 2000) << "and some have none";
}

TEST(BoardRules, SwipesAreClassedByLengthAndByTheConeTheirAngleFallsIn) {
    auto at = [](double degrees, double length) {
        double rad = degrees * std::numbers::pi / 180.0;
        return std::pair{static_cast<float>(std::cos(rad) * length), static_cast<float>(std::sin(rad) * length)};
    };
    struct Case {
        const char* name;
        std::pair<float, float> delta;
        SwipeKind kind;
    } cases[] = {
        {"exactly the minimum counts", {5, 0}, SwipeKind::Right},
        {"just short of it is nothing", {4.9f, 0}, SwipeKind::TooShort},
        {"the minimum along a slant", {3, 4}, SwipeKind::UpRight},
        {"24.9 degrees is still Right", at(24.9, 40), SwipeKind::Right},
        {"25.2 degrees is a diagonal", at(25.2, 40), SwipeKind::UpRight},
        {"64.8 degrees is a diagonal", at(64.8, 40), SwipeKind::UpRight},
        {"65.1 degrees is Up", at(65.1, 40), SwipeKind::Up},
        {"a long swipe keeps its class", at(65.1, 4000), SwipeKind::Up},
        {"straight left", at(180, 40), SwipeKind::Left},
        {"up-left", at(135, 40), SwipeKind::UpLeft},
        {"down-left", at(225, 40), SwipeKind::DownLeft},
        {"straight down", at(270, 40), SwipeKind::Down},
        {"down-right", at(315, 40), SwipeKind::DownRight},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Match3::SwipeClass s = Match3::ClassifySwipe(k.delta.first, k.delta.second, 5.0f);
        EXPECT_EQ(s.kind, k.kind);
        if (k.kind != SwipeKind::TooShort) {
            EXPECT_NEAR(std::hypot(s.x, s.y), 1.0, 1e-6) << "a unit vector";
        }
    }
    Match3::SwipeClass s = Match3::ClassifySwipe(3, 4, 5.0f);
    EXPECT_FLOAT_EQ(s.x, 0.6f);
    EXPECT_FLOAT_EQ(s.y, 0.8f);
    EXPECT_EQ(Match3::ClassifySwipe(0, 0, 0.0f).kind, SwipeKind::None) << "long enough, but no direction";
}

TEST(BoardRules, IncludeOnlyTheStandardLibraryAndEachOther) {
    // The rules are measured and tested without an engine; an include of the engine or the UI
    // would tie them to it again.
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const std::regex allowed(R"(^(match3/(board_rules|color_bitboard)\.hpp|platform/system/.*)$)");
    for (const char* file : {"match3/board_rules.hpp", "match3/board_rules.cpp", "match3/color_bitboard.hpp",
                             "match3/color_bitboard.cpp"}) {
        std::ifstream in(std::filesystem::path(MATCH3_SOURCE_DIR) / file);
        ASSERT_TRUE(in) << file;
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            if (m[1] == "<") {
                EXPECT_EQ(m[2].str().find('/'), std::string::npos) << file << ": " << line;
            } else {
                EXPECT_TRUE(std::regex_match(m[2].str(), allowed)) << file << ": " << line;
            }
        }
    }
}

}  // namespace
