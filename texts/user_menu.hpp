#pragma once
// Match3::UserMenu: when created, shows its own object (the user menu) only to a player who is
// signed in ("FLAG_MATCH3_API_LOGGED_IN" 1) and collects choco beans ("FLAG_COLLECT_CHOCO_BEAN"
// 1), and hides it otherwise. Its object must be shown when the scene loads, or it is never created.
#include "platform/engine/component.hpp"

namespace Match3 {

class UserMenu : public Component {
public:
    void Awake() override;
};

}  // namespace Match3
