#pragma once
// Match3::HeartScore: shows the free-heart count ("MATCH3_FREE_HEART_COUNT") as a decimal int
// when the scene starts. Writes nothing to the store.
#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class HeartScore : public Component {
public:
    Ref<Text> heartScoreText;  // scene

    void Start() override;
};

}  // namespace Match3
