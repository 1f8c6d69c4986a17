#pragma once
// The board scene's help panel ("HelpPanel"): the help texts of the screen translation and what
// hearts are, in a scroll view, opened by the help button.
#include "platform/engine/engine.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {
class UITranslation;
}  // namespace Match3

namespace Scenes {

/// The help panel with the fifteen help texts in a scroll view, opened by `opener`.
GameObject& AddHelpPanel(GameObject& canvas, Match3::UITranslation& translation, Button& opener);

}  // namespace Scenes
