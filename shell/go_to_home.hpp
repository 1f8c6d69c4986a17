#pragma once
// GoToHome: the home button of every screen but Home.
#include "platform/engine/component.hpp"

class GoToHome : public Component {
public:
    void OnClickHomeButton();
};
