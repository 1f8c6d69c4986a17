/*
 * Both overrides return at once and touch no state.
 */
#include "blockpuzzle/bubble_shooter/game_over.hpp"

namespace BubbleShooter {

void GameOver::Start() {}

void GameOver::Update() {}

}  // namespace BubbleShooter
