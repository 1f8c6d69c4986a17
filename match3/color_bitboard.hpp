#pragma once
// Where each colour lies on the board, as bit masks: one 16-bit row per board row, three 64-bit
// words for up to 12 rows of up to 13 columns. It answers the game-over question (is there a
// standing line of three, or a jewel with one of the sixteen move patterns?) for all cells of a
// colour at once with a few shifts and ands, instead of cell by cell.
#include <array>
#include <cstdint>
#include <vector>

namespace Match3 {

class ColorBitboard {
public:
    static constexpr int kMaxRows = 12;
    static constexpr int kMaxColumns = 13;  // keeps three zero bits between rows for shifts of three
    static bool Fits(int rows, int columns) { return rows <= kMaxRows && columns <= kMaxColumns; }

    /// Moves the cell from colour `from` to colour `to` (0: no jewel).
    void Change(int row, int column, std::uint16_t from, std::uint16_t to);
    void Clear();
    /// True when some colour has a standing line of three or a move pattern (as the game-over
    /// test defines them).
    bool AnyMove() const;

private:
    using Bits = std::array<std::uint64_t, 3>;
    struct Entry {
        Bits bits{};
        int count = 0;
    };
    std::vector<Entry> colors_;        // by colour id
    std::vector<std::uint16_t> live_;  // ids with count > 0
};

}  // namespace Match3
