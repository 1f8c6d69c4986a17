#pragma once
// Match3::UserAccountData: when created, fills the account panel: the game id (the stored account
// number) and the editable bKash number (the stored payment account). Writes nothing to the store.
#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class UserAccountData : public Component {
public:
    Ref<Text> accountNumber;         // scene
    Ref<InputField> paymentAccount;  // scene

    void Awake() override;
};

}  // namespace Match3
