#pragma once
// Grid: a placeholder of the bubble-shooter experiment; its steps do nothing.
#include "platform/engine/component.hpp"

class Grid : public Component {
public:
    void Start() override;
    void Update() override;
};
