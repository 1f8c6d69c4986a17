#pragma once
// Whether a board offers a move, decided from the game's rules alone (independently of the game's
// code): a standing line of three, or a swap of two neighbours after which one of them stands in
// a line of three. board[row][column]; equal strings are equal colours.
#include <string>
#include <vector>

bool BoardHasMove(std::vector<std::vector<std::string>> board);
