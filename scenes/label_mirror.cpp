/*
 * Copies the source label's text to the target while both exist.
 */
#include "scenes/label_mirror.hpp"

namespace Scenes {

void LabelMirror::Update() {
    Text* from = source.Get();
    Text* to = target.Get();
    if (from && to) to->text = from->text;
}

}  // namespace Scenes
