#include "match3/color_bitboard.hpp"

#include <algorithm>

namespace Match3 {

namespace {
using Bits = std::array<std::uint64_t, 3>;

// result[p] = bits[p + s]: brings the cell s places further on to p (s = 16 * rows + columns).
inline Bits Take(const Bits& b, int s) {
    Bits r{};
    if (s > 0) {
        r[0] = (b[0] >> s) | (b[1] << (64 - s));
        r[1] = (b[1] >> s) | (b[2] << (64 - s));
        r[2] = b[2] >> s;
    } else if (s < 0) {
        int t = -s;
        r[0] = b[0] << t;
        r[1] = (b[1] << t) | (b[0] >> (64 - t));
        r[2] = (b[2] << t) | (b[1] >> (64 - t));
    } else {
        r = b;
    }
    return r;
}

inline bool Any3(const Bits& a, const Bits& b, const Bits& c) {
    return ((a[0] & b[0] & c[0]) | (a[1] & b[1] & c[1]) | (a[2] & b[2] & c[2])) != 0;
}

constexpr int Off(int dr, int dc) { return 16 * dr + dc; }
// The two cells of each move pattern, as offsets from the moving jewel.
constexpr int kPatterns[16][2] = {
    {Off(1, -1), Off(1, 1)},   {Off(1, 1), Off(1, 2)},   {Off(1, -1), Off(1, -2)},  {Off(2, 0), Off(3, 0)},
    {Off(-1, -1), Off(-1, 1)}, {Off(-1, 1), Off(-1, 2)}, {Off(-1, -1), Off(-1, -2)}, {Off(-2, 0), Off(-3, 0)},
    {Off(1, -1), Off(-1, -1)}, {Off(0, -2), Off(0, -3)}, {Off(1, -1), Off(2, -1)},  {Off(-1, -1), Off(-2, -1)},
    {Off(1, 1), Off(-1, 1)},   {Off(0, 2), Off(0, 3)},   {Off(1, 1), Off(2, 1)},    {Off(-1, 1), Off(-2, 1)},
};
}  // namespace

void ColorBitboard::Change(int row, int column, std::uint16_t from, std::uint16_t to) {
    if (from == to) return;
    int p = 16 * row + column;
    std::uint64_t bit = std::uint64_t{1} << (p % 64);
    if (from != 0 && from < colors_.size()) {
        Entry& e = colors_[from];
        e.bits[static_cast<std::size_t>(p / 64)] &= ~bit;
        if (--e.count == 0) std::erase(live_, from);
    }
    if (to != 0) {
        if (to >= colors_.size()) colors_.resize(to + 1u);
        Entry& e = colors_[to];
        e.bits[static_cast<std::size_t>(p / 64)] |= bit;
        if (e.count++ == 0) live_.push_back(to);
    }
}

void ColorBitboard::Clear() {
    colors_.clear();
    live_.clear();
}

bool ColorBitboard::AnyMove() const {
    for (std::uint16_t id : live_) {
        const Bits& x = colors_[id].bits;
        // Cells off the board are zero bits, and x itself is zero between rows, so whatever a
        // shift carries in there is masked off by the and with x.
        if (Any3(x, Take(x, 1), Take(x, 2)) || Any3(x, Take(x, 16), Take(x, 32))) return true;
        for (const auto& pattern : kPatterns)
            if (Any3(x, Take(x, pattern[0]), Take(x, pattern[1]))) return true;
    }
    return false;
}

}  // namespace Match3
