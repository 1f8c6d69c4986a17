#include "texts/diamond_point.hpp"

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"
#include "texts/balance_format.hpp"

namespace Match3 {

void DiamondPoint::Start() {
    if (Text* t = diamondPointText.Get())
        t->text = BalanceText(gameObject().engine().prefs().GetFloat(PrefKeys::kDiamondPoint));
}

}  // namespace Match3
