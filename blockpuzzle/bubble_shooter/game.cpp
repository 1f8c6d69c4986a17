/*
 * Gives both component steps empty bodies, so running them has no effect.
 */
#include "blockpuzzle/bubble_shooter/game.hpp"

namespace BubbleShooter {

void Game::Start() {}

void Game::Update() {}

}  // namespace BubbleShooter
