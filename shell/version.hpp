#pragma once
// Match3::Version: shows "v" and the application's version on its label.
#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class Version : public Component {
public:
    Ref<Text> appVersionText;

    void Start() override;
};

}  // namespace Match3
