#pragma once
// Match3::UIToggler: shows or hides one panel, pausing the background music while it is shown
// and playing it again when it is hidden (each as configured, and only while music is on).
#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"

namespace Match3 {

class UIToggler : public Component {
public:
    ObjectRef theUI;  // the panel (scene)
    bool pauseMusic = true;
    bool turnOnMusic = true;

    void show();
    void hide();
};

}  // namespace Match3
