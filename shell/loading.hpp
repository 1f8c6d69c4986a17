#pragma once
// Match3::Loading: a spinner that turns at a steady 200 degrees a second, clockwise, while shown.
#include "platform/engine/component.hpp"
#include "platform/engine/rect_transform.hpp"

namespace Match3 {

class Loading : public Component {
public:
    void Start() override;
    void Update() override;

private:
    RectTransform* rectComponent = nullptr;
    float rotateSpeed = -200.0f;  // degrees per second
};

}  // namespace Match3
