/*
 * Copies the stored free-heart count into the label once, in Start, so later changes are not
 * followed here.
 */
#include "texts/heart_score.hpp"

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

void HeartScore::Start() {
    if (Text* t = heartScoreText.Get())
        t->text = std::to_string(gameObject().engine().prefs().GetInt(PrefKeys::kFreeHeartCount));
}

}  // namespace Match3
