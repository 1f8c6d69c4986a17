#include "texts/diamond_point.hpp"

#include <cstring>

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"
#include "texts/balance_format.hpp"

namespace Match3 {

void DiamondPoint::Show(float balance) {
    if (Text* t = diamondPointText.Get()) t->text = BalanceText(balance);
    shown_ = balance;
}

void DiamondPoint::Start() { Show(gameObject().engine().prefs().GetFloat(PrefKeys::kDiamondPoint)); }

void DiamondPoint::Update() {
    float balance = gameObject().engine().prefs().GetFloat(PrefKeys::kDiamondPoint);
    // Compared bit for bit: a label follows every change, -0 and NaN included.
    if (shown_ && std::memcmp(&*shown_, &balance, sizeof balance) == 0) return;
    Show(balance);
}

}  // namespace Match3
