#pragma once
// Match3::DiamondPoint: shows the choco-bean balance ("MATCH3_API_DIAMOND_POINT") in its label
// when the scene starts. Writes nothing to the store.
#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class DiamondPoint : public Component {
public:
    Ref<Text> diamondPointText;  // scene

    void Start() override;
};

}  // namespace Match3
