/*
 * Copies two stored account values into the account panel once, at creation; later changes in the
 * store do not reach the widgets through this class.
 */
#include "texts/user_account_data.hpp"

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

void UserAccountData::Awake() {
    PreferenceStore& prefs = gameObject().engine().prefs();
    if (Text* t = accountNumber.Get()) t->text = prefs.GetString(PrefKeys::kUserAccountNumber);
    // Either widget may be unassigned; the other is still filled.
    if (InputField* f = paymentAccount.Get()) f->SetText(prefs.GetString(PrefKeys::kUserPaymentAccount));
}

}  // namespace Match3
