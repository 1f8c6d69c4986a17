/*
 * Searches a board by brute force: it looks for a standing line at each cell, then tries each swap
 * with a neighbour and undoes it.
 */
#include "tests/support/move_oracle.hpp"

#include <utility>

// Taken by value, because the trial swaps change the board. An empty board gives false.
bool BoardHasMove(std::vector<std::vector<std::string>> b) {
    int rows = static_cast<int>(b.size()), cols = rows ? static_cast<int>(b[0].size()) : 0;
    // Off the board it yields an empty string, which no filled cell equals, so the counting loops
    // stop at the edge.
    auto at = [&](int r, int c) -> std::string { return r >= 0 && r < rows && c >= 0 && c < cols ? b[r][c] : ""; };
    auto lineThrough = [&](int r, int c) {
        const std::string x = b[r][c];
        if (x.empty()) return false;
        int h = 1, v = 1;
        for (int k = 1; at(r, c - k) == x; ++k) ++h;
        for (int k = 1; at(r, c + k) == x; ++k) ++h;
        for (int k = 1; at(r - k, c) == x; ++k) ++v;
        for (int k = 1; at(r + k, c) == x; ++k) ++v;
        return h >= 3 || v >= 3;
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (lineThrough(r, c)) return true;
            // Right and down are enough: the pairs to the left and above were tried from the other
            // cell.
            for (auto [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}}) {
                int r2 = r + dr, c2 = c + dc;
                if (r2 >= rows || c2 >= cols) continue;
                std::swap(b[r][c], b[r2][c2]);
                // Either of the two swapped cells may complete a line, so both are checked.
                bool made = lineThrough(r, c) || lineThrough(r2, c2);
                std::swap(b[r][c], b[r2][c2]);
                if (made) return true;
            }
        }
    return false;
}
