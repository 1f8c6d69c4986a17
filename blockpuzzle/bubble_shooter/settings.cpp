/*
 * Start and Update are empty here, so neither does any work.
 */
#include "blockpuzzle/bubble_shooter/settings.hpp"

namespace BubbleShooter {

void Settings::Start() {}

void Settings::Update() {}

}  // namespace BubbleShooter
