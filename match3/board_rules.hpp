#pragma once
// Match3::BoardRules: the rules of the board on colour ids alone, without scene objects: the colour
// grid, the line tests, the sixteen move patterns, the acceptance of a move, the search for a move
// left (cell by cell, and on bit boards for the game-over test) and the classification of a swipe.
// Board coordinates are [row, column] with row 0 at the bottom; colour 0 is "no jewel".
// Needs nothing but the standard library, so it can be tested and measured without an engine.
#include <cstdint>
#include <string>
#include <vector>

#include "match3/color_bitboard.hpp"

namespace Match3 {

/// (row, column) step to the neighbour cell, by direction index ("Up", "Down", "Left", "Right").
inline constexpr int kNeighbour[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};

/// Direction index of "Up", "Down", "Left", "Right" (0..3), or -1 for anything else.
int DirectionIndex(const std::string& swipeDirection);

/// What a swipe from press to release is: too short, one of the four moves, a diagonal (no move),
/// or None when it has a length but no direction (a zero vector with a minimum of 0).
enum class SwipeKind { TooShort, Up, Down, Left, Right, UpRight, UpLeft, DownLeft, DownRight, None };

struct SwipeClass {
    SwipeKind kind = SwipeKind::TooShort;
    float x = 0.0f;  // the swipe as a unit vector; (0, 0) when TooShort
    float y = 0.0f;
};

/// Classifies the swipe (dx, dy) in screen pixels: shorter than minLength is TooShort (the minimum
/// itself counts); otherwise the first of Up, Down, Left, Right, then UpRight, UpLeft, DownLeft,
/// DownRight whose axis has a dot product above 0.906 with the unit vector (less than 25.04° from
/// the four axes; the diagonal axes are not normalised, so every other swipe is a diagonal).
SwipeClass ClassifySwipe(float dx, float dy, float minLength);

/// One move: the jewel in (row, column) swiped in `direction` (0..3, as kNeighbour).
struct BoardMove {
    int row = 0;
    int column = 0;
    int direction = 0;
    bool operator==(const BoardMove&) const = default;
};

class BoardRules {
public:
    /// An empty board of rows x columns (every cell colour 0).
    void Reset(int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    /// Sets the colour id of a cell on the board (0: no jewel).
    void SetColor(int row, int column, std::uint16_t color);
    /// The colour id of a cell; 0 off the board within three cells of it.
    std::uint16_t ColorAt(int row, int column) const { return colorGrid_[Padded(row, column)]; }

    // The line tests, for a cell on the board; the cell's own colour is never read.
    /// Whether `color` at (row, column) would stand in a horizontal run of three or more.
    bool HorizontalMatch(int row, int column, std::uint16_t color) const;
    /// Whether `color` at (row, column) would stand in a vertical run of three or more.
    bool VerticalMatch(int row, int column, std::uint16_t color) const;
    /// Whether `color` moved from (row, column) in `direction` (0..3) completes a line by one of
    /// that direction's four patterns; any other direction tries all sixteen.
    bool IsSwapable(int row, int column, std::uint16_t color, int direction) const;
    /// Whether the move of the jewel in (row, column) in `direction` (0..3) is accepted: equal
    /// colours along a standing line on the swipe axis, or the jewel, or its partner moved back,
    /// completes a line. The neighbour cell must be on the board.
    bool Accepts(int row, int column, int direction) const;

    /// The cell-by-cell search for a standing line or a move, row 0 first; `how` (when given and a
    /// move is found) names the test and the cell: "Match available: <test> at (row, column)", and
    /// `move` (when given) is the swipe that makes it (see MoveAt).
    bool FindMove(std::string* how, BoardMove* move = nullptr) const;
    /// The search's test at one cell: whether the jewel there stands in a line or has a move, and
    /// which swipe plays it: a standing line is cleared by swiping the jewel onto an equal
    /// neighbour along the line; otherwise the direction of the first move pattern that holds.
    /// `test` names what held ("HorizontalMatch", "VerticalMatch" or "IsSwapable").
    bool MoveAt(int row, int column, BoardMove* move, const char** test = nullptr) const;
    /// Every cell's move in the search's order (row 0 first, at most one per cell): what the hint
    /// and the built-in player choose from. Empty exactly when FindMove finds nothing.
    std::vector<BoardMove> Moves() const;
    /// The same answer as FindMove, from the bit boards where the board fits them.
    bool AnyMove() const;

private:
    // The grid is padded by three cells of colour 0 on every side, so the tests need no bounds
    // checks.
    static constexpr int kPad = 3;
    std::size_t Padded(int row, int column) const {
        return static_cast<std::size_t>((row + kPad) * stride_ + (column + kPad));
    }

    int rows_ = 0;
    int columns_ = 0;
    int stride_ = 0;
    std::vector<std::uint16_t> colorGrid_;
    std::vector<int> patternOffsets_;  // 16 pattern pairs as padded-index offsets
    ColorBitboard bitboard_;           // the same colours as masks, for the game-over test
    bool useBitboard_ = false;         // the board fits the masks
};

}  // namespace Match3
