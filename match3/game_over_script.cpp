#include "match3/game_over_script.hpp"

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

void GameOverScript::Start() {
    PreferenceStore& prefs = gameObject().engine().prefs();
    if (Text* t = gameOverScoreText.Get()) t->text = std::to_string(prefs.GetInt(PrefKeys::kScore));
    if (Text* t = gameOverBestScoreText.Get()) t->text = std::to_string(prefs.GetInt(PrefKeys::kBestScore));
}

void GameOverScript::Replay() {
    gameObject().SetActive(false);
    Engine& engine = gameObject().engine();
    engine.LoadScene(engine.sceneName());
}

}  // namespace Match3
