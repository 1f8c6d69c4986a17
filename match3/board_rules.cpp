#include "match3/board_rules.hpp"

#include <cmath>

namespace Match3 {

namespace {

constexpr float kSwipeThreshold = 0.906f;
const char* const kDirectionNames[4] = {"Up", "Down", "Left", "Right"};
constexpr int kOpposite[4] = {1, 0, 3, 2};

struct Pattern {
    const char* name;
    int r1, c1, r2, c2;
};
// The moves that complete a line, per direction, as two cells relative to the starting cell.
constexpr Pattern kPatterns[16] = {
    {"U1", 1, -1, 1, 1},  {"U2", 1, 1, 1, 2},   {"U3", 1, -1, 1, -2}, {"U4", 2, 0, 3, 0},
    {"D1", -1, -1, -1, 1}, {"D2", -1, 1, -1, 2}, {"D3", -1, -1, -1, -2}, {"D4", -2, 0, -3, 0},
    {"L1", 1, -1, -1, -1}, {"L2", 0, -2, 0, -3}, {"L3", 1, -1, 2, -1},  {"L4", -1, -1, -2, -1},
    {"R1", 1, 1, -1, 1},  {"R2", 0, 2, 0, 3},   {"R3", 1, 1, 2, 1},   {"R4", -1, 1, -2, 1},
};
// Test order for any other direction value: U1, D1, L1, R1, then the rest of each direction.
constexpr int kAnyOrder[16] = {0, 4, 8, 12, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15};

// The swipe axes in the order they are tried, as the board declares them (the diagonals not
// normalised), with the kind each one gives.
struct Axis {
    float x, y;
    SwipeKind kind;
};
constexpr Axis kSwipeAxes[8] = {
    {0, 1, SwipeKind::Up},       {0, -1, SwipeKind::Down},    {-1, 0, SwipeKind::Left},
    {1, 0, SwipeKind::Right},    {1, 1, SwipeKind::UpRight},  {-1, 1, SwipeKind::UpLeft},
    {-1, -1, SwipeKind::DownLeft}, {1, -1, SwipeKind::DownRight},
};

}  // namespace

int DirectionIndex(const std::string& d) {
    for (int i = 0; i < 4; ++i)
        if (d == kDirectionNames[i]) return i;
    return -1;
}

SwipeClass ClassifySwipe(float dx, float dy, float minLength) {
    // The same float steps as the board's vectors (length, normalise, dot), so a swipe on the
    // edge of a cone falls on the same side.
    float length = std::sqrt(dx * dx + dy * dy);
    if (length < minLength) return {};
    SwipeClass out{SwipeKind::None, 0.0f, 0.0f};
    if (length > 0.0f) {
        out.x = dx / length;
        out.y = dy / length;
    }
    for (const Axis& a : kSwipeAxes)
        if (out.x * a.x + out.y * a.y > kSwipeThreshold) {
            out.kind = a.kind;
            break;
        }
    return out;
}

// --- colour grid -----------------------------------------------------------------------------

void BoardRules::Reset(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    stride_ = (columns > 0 ? columns : 0) + 2 * kPad;
    colorGrid_.assign(static_cast<std::size_t>(((rows > 0 ? rows : 0) + 2 * kPad) * stride_), 0);
    bitboard_.Clear();
    useBitboard_ = ColorBitboard::Fits(rows, columns);
    patternOffsets_.clear();
    for (const Pattern& p : kPatterns) {
        patternOffsets_.push_back(p.r1 * stride_ + p.c1);
        patternOffsets_.push_back(p.r2 * stride_ + p.c2);
    }
}

void BoardRules::SetColor(int row, int column, std::uint16_t color) {
    std::uint16_t& cached = colorGrid_[Padded(row, column)];
    if (useBitboard_) bitboard_.Change(row, column, cached, color);
    cached = color;
}

// --- match tests -----------------------------------------------------------------------------

bool BoardRules::HorizontalMatch(int row, int column, std::uint16_t color) const {
    const std::uint16_t* g = &colorGrid_[Padded(row, column)];
    int count = 0;
    for (int k = 1; k <= column && g[-k] == color; ++k) ++count;
    for (int k = 1; column + k < columns_ && g[k] == color; ++k) ++count;
    return count > 1;
}

bool BoardRules::VerticalMatch(int row, int column, std::uint16_t color) const {
    const std::uint16_t* g = &colorGrid_[Padded(row, column)];
    int count = 0;
    for (int k = 1; row + k < rows_ && g[k * stride_] == color; ++k) ++count;
    for (int k = 1; k <= row && g[-k * stride_] == color; ++k) ++count;
    return count > 1;
}

bool BoardRules::IsSwapable(int row, int column, std::uint16_t color, int direction) const {
    // The padding holds 0, which is no colour, so cells off the board never match.
    const std::uint16_t* g = &colorGrid_[Padded(row, column)];
    const int* off = patternOffsets_.data();
    if (direction >= 0) {
        for (int i = direction * 4; i < direction * 4 + 4; ++i)
            if (g[off[2 * i]] == color && g[off[2 * i + 1]] == color) return true;
        return false;
    }
    for (int i : kAnyOrder)
        if (g[off[2 * i]] == color && g[off[2 * i + 1]] == color) return true;
    return false;
}

bool BoardRules::Accepts(int row, int column, int d) const {
    int row2 = row + kNeighbour[d][0], column2 = column + kNeighbour[d][1];
    std::uint16_t color = ColorAt(row, column), color2 = ColorAt(row2, column2);
    bool sameAxisLine = d >= 2 ? HorizontalMatch(row, column, color) : VerticalMatch(row, column, color);
    if (color2 == color && sameAxisLine) return true;
    if (IsSwapable(row, column, color, d)) return true;
    return IsSwapable(row2, column2, color2, kOpposite[d]);
}

// --- moves left ------------------------------------------------------------------------------

bool BoardRules::MoveAt(int row, int column, BoardMove* move, const char** test) const {
    std::uint16_t color = ColorAt(row, column);
    if (color == 0) return false;  // an empty cell (only with an empty template set)
    const char* found = nullptr;
    int direction = -1;
    if (HorizontalMatch(row, column, color)) {
        found = "HorizontalMatch";
        direction = column + 1 < columns_ && ColorAt(row, column + 1) == color ? 3 : 2;
    } else if (VerticalMatch(row, column, color)) {
        found = "VerticalMatch";
        direction = row + 1 < rows_ && ColorAt(row + 1, column) == color ? 0 : 1;
    } else {
        // The same patterns in the same order as IsSwapable with no direction; the first that
        // holds gives the swipe (the patterns are grouped by direction, four each).
        const std::uint16_t* g = &colorGrid_[Padded(row, column)];
        const int* off = patternOffsets_.data();
        for (int i : kAnyOrder)
            if (g[off[2 * i]] == color && g[off[2 * i + 1]] == color) {
                found = "IsSwapable";
                direction = i / 4;
                break;
            }
    }
    if (!found) return false;
    if (move) *move = {row, column, direction};
    if (test) *test = found;
    return true;
}

bool BoardRules::FindMove(std::string* how, BoardMove* move) const {
    if (rows_ < 1 || colorGrid_.empty()) return false;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const char* test = nullptr;
            if (!MoveAt(row, column, move, &test)) continue;
            if (how) *how = std::string("Match available: ") + test + " at (" + std::to_string(row) + ", " +
                            std::to_string(column) + ")";
            return true;
        }
    }
    return false;
}

std::vector<BoardMove> BoardRules::Moves() const {
    std::vector<BoardMove> out;
    if (rows_ < 1 || colorGrid_.empty()) return out;
    BoardMove m;
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column)
            if (MoveAt(row, column, &m)) out.push_back(m);
    return out;
}

bool BoardRules::AnyMove() const { return useBitboard_ ? bitboard_.AnyMove() : FindMove(nullptr); }

}  // namespace Match3
