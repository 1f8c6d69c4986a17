#pragma once
// Match3::SavedGame: a game in progress as the device keeps it between runs: the board's colours,
// the score, the difficulty it is played at and the best score from before it began (so that a
// record beaten before a restart still counts as this game's). Stored as JSON text under one
// preference key, so it is written with the store, durably and at most a second behind.
// Needs nothing but the standard library and JSON.
#include <optional>
#include <string>
#include <vector>

namespace Match3 {

struct SavedGame {
    std::vector<std::vector<std::string>> board;  // colour names, board[row][column], row 0 first
    int score = 0;
    int difficulty = 1;
    int bestBefore = 0;  // the best score when the game began

    bool operator==(const SavedGame&) const = default;

    std::string ToJson() const;
    /// The game stored in `text`, or nullopt (with `why`) when it is not one: not JSON, a board
    /// that is not rows x columns of colour names, a negative score, a difficulty not 1 to 3.
    static std::optional<SavedGame> FromJson(const std::string& text, int rows, int columns,
                                             std::string* why = nullptr);
};

}  // namespace Match3
