/*
 * Turns the stored balance into taka and writes it to the label, rounding before TakaText formats
 * it.
 */
#include "texts/taka.hpp"

#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"
#include "texts/balance_format.hpp"

namespace Match3 {

double Taka::TakaValue(float balance) const {
    // Widened first, as the integer quotient 20 / 5000 would be 0. A balance of 1251.05 gives
    // 5.0042, shown as 5.004.
    double value = static_cast<double>(BDTValue) / static_cast<double>(calculatedPoint) * static_cast<double>(balance);
    // nearbyint follows the default rounding mode, round-half-to-even.
    return std::nearbyint(value * 1000.0) / 1000.0;
}

void Taka::Bdt() {
    if (Text* t = TakaScoreText.Get())
        t->text = TakaText(TakaValue(gameObject().engine().prefs().GetFloat(PrefKeys::kDiamondPoint)));
}

}  // namespace Match3
