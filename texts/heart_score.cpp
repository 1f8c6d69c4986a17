#include "texts/heart_score.hpp"

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"

namespace Match3 {

void HeartScore::Start() {
    if (Text* t = heartScoreText.Get())
        t->text = std::to_string(gameObject().engine().prefs().GetInt("MATCH3_FREE_HEART_COUNT"));
}

}  // namespace Match3
