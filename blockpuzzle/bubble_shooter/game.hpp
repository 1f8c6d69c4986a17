#pragma once
// BubbleShooter::Game: a placeholder of the bubble-shooter experiment; its steps do nothing.
#include "platform/engine/component.hpp"

namespace BubbleShooter {

class Game : public Component {
public:
    void Start() override;
    void Update() override;
};

}  // namespace BubbleShooter
