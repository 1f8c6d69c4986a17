#pragma once
// MultiApps::Controller: the scene launcher. Its LoadScene opens the scene named like the button
// that was just pressed (the selected object).
#include "platform/engine/component.hpp"

namespace MultiApps {

class Controller : public Component {
public:
    void LoadScene();
};

}  // namespace MultiApps
