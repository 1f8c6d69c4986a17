#pragma once
// Match3::RedeemConfirmData: fills the redeem confirmation panel with the balance to be redeemed
// and the bKash number that will be paid. It fills them each time the panel is shown (its first
// showing included), so that a number changed after the first confirmation is never shown stale.
// Writes nothing to the store.
#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class RedeemConfirmData : public Component {
public:
    Ref<Text> points;          // scene
    Ref<Text> paymentAccount;  // scene

    void OnEnable() override;
};

}  // namespace Match3
