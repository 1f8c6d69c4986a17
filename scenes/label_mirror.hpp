#pragma once
// Scenes::LabelMirror: shows the text of another label on its own, every frame while shown (the
// account screen's balance follows the heads-up display's, which the Api keeps current).
#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

namespace Scenes {

class LabelMirror : public Component {
public:
    Ref<Text> source;  // scene
    Ref<Text> target;  // scene

    void OnEnable() override { Update(); }
    void Update() override;
};

}  // namespace Scenes
