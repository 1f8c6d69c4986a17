/*
 * Copies the balance and the payment account from the preferences into two labels; each is filled
 * independently, so one unset reference does not block the other.
 */
#include "texts/redeem_confirm_data.hpp"

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"
#include "texts/balance_format.hpp"

namespace Match3 {

void RedeemConfirmData::OnEnable() {
    PreferenceStore& prefs = gameObject().engine().prefs();
    if (Text* t = points.Get()) t->text = BalanceText(prefs.GetFloat(PrefKeys::kDiamondPoint));
    if (Text* t = paymentAccount.Get()) t->text = prefs.GetString(PrefKeys::kUserPaymentAccount);
}

}  // namespace Match3
