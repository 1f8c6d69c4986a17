#pragma once
// Match3::JewelBurst: the destruction effect of a cleared jewel. It grows and fades for a moment,
// then removes itself.
#include "platform/engine/component.hpp"

namespace Match3 {

class JewelBurst : public Component {
public:
    double lifetime = 0.45;  // seconds

    void Update() override;

private:
    double age_ = 0.0;
};

}  // namespace Match3
