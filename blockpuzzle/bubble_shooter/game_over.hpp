#pragma once
// BubbleShooter::GameOver: a placeholder of the bubble-shooter experiment; its steps do nothing.
#include "platform/engine/component.hpp"

namespace BubbleShooter {

class GameOver : public Component {
public:
    void Start() override;
    void Update() override;
};

}  // namespace BubbleShooter
