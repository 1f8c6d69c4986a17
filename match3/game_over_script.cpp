#include "match3/game_over_script.hpp"

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

void GameOverScript::Start() { FillLabels(); }

// Also on every show: the panel is shown in the middle of a frame and drawn at its end, before
// its scene-start step would run.
void GameOverScript::OnEnable() { FillLabels(); }

void GameOverScript::FillLabels() {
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
