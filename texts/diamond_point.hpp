#pragma once
// Match3::DiamondPoint: shows the choco-bean balance ("MATCH3_API_DIAMOND_POINT") in its label
// when the scene starts, and again on every frame while shown whenever the stored balance
// changed, so that every balance label on screen shows the same value whichever component
// wrote the balance. Writes nothing to the store.
#include <optional>

#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class DiamondPoint : public Component {
public:
    Ref<Text> diamondPointText;  // scene

    void Start() override;
    void Update() override;

private:
    void Show(float balance);
    std::optional<float> shown_;  // the balance last written into the label
};

}  // namespace Match3
