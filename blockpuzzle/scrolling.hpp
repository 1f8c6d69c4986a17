#pragma once
// scrolling: sets its object's rigid body drifting left at 1.5 units a second when the scene starts.
#include "platform/engine/component.hpp"

class Rigidbody2D;

class scrolling : public Component {
public:
    void Start() override;

private:
    Rigidbody2D* rb2d = nullptr;
};
