#pragma once
// Block: a placeholder of the bubble-shooter experiment; its steps do nothing.
#include "platform/engine/component.hpp"

class Block : public Component {
public:
    void Start() override;
    void Update() override;
};
