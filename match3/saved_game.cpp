/*
 * Turns a game in progress into JSON text and back. Writing copies the four fields out as they
 * are, and the checking is all on the reading side: FromJson tests the text, then the board's
 * shape and cells, then the three numbers, and leaves at the first failure with a reason. The
 * caller therefore gets a complete game that fits its board size, or none.
 */
#include "match3/saved_game.hpp"

#include <nlohmann/json.hpp>

namespace Match3 {

std::string SavedGame::ToJson() const {
    nlohmann::ordered_json j;
    j["board"] = board;
    j["score"] = score;
    j["difficulty"] = difficulty;
    j["bestBefore"] = bestBefore;
    return j.dump();
}

std::optional<SavedGame> SavedGame::FromJson(const std::string& text, int rows, int columns, std::string* why) {
    auto fail = [why](const std::string& reason) -> std::optional<SavedGame> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (text.empty()) return fail("no game is kept");
    // With exceptions switched off, malformed text comes back as a discarded value instead of
    // throwing.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("the kept game is not JSON");
    SavedGame g;
    // j is not const, so a missing key is added as null and then fails the type check below; the
    // numbers rely on this too.
    const nlohmann::json& board = j["board"];
    if (!board.is_array() || static_cast<int>(board.size()) != rows)
        return fail("the kept board has not " + std::to_string(rows) + " rows");
    for (const nlohmann::json& row : board) {
        if (!row.is_array() || static_cast<int>(row.size()) != columns)
            return fail("a row of the kept board has not " + std::to_string(columns) + " columns");
        std::vector<std::string>& out = g.board.emplace_back();
        for (const nlohmann::json& cell : row) {
            if (!cell.is_string() || cell.get<std::string>().empty()) return fail("a cell of the kept board has no colour");
            out.push_back(cell.get<std::string>());
        }
    }
    for (auto [key, field] : {std::pair{"score", &g.score}, {"difficulty", &g.difficulty}, {"bestBefore", &g.bestBefore}}) {
        const nlohmann::json& v = j[key];
        if (!v.is_number_integer()) return fail(std::string("the kept game has no whole number ") + key);
        long long n = v.get<long long>();
        // Checked while still a long long: 2000000000 fits a 32-bit int, so the cast below loses
        // nothing.
        if (n < 0 || n > 2000000000LL) return fail(std::string("the kept game's ") + key + " is out of range");
        *field = static_cast<int>(n);
    }
    if (g.difficulty < 1 || g.difficulty > 3) return fail("the kept game's difficulty is not 1, 2 or 3");
    return g;
}

}  // namespace Match3
