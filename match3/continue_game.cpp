/*
 * Start offers the kept game only when it parses for this board size, and a click leaves a marker
 * object for the next scene, which TakeResumeRequest consumes.
 */
#include "match3/continue_game.hpp"

#include "match3/saved_game.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

void ContinueGame::Start() {
    std::string why;
    std::optional<SavedGame> kept =
        SavedGame::FromJson(gameObject().engine().prefs().GetString(PrefKeys::kGameInProgress), rows, columns, &why);
    gameObject().SetActive(kept.has_value());
    if (!kept) return;
    if (Text* t = scoreText.Get()) {
        std::string text = scoreFormat;
        // 10 is the length of INT_NUMBER; a format without that word is shown unchanged.
        if (auto at = text.find("INT_NUMBER"); at != std::string::npos)
            text.replace(at, 10, std::to_string(kept->score));
        t->text = text;
    }
}

void ContinueGame::OnClickContinue() {
    Engine& engine = gameObject().engine();
    // A second click before the load reuses the marker, so one Destroy later clears the request.
    if (!engine.Find(kResumeMarker)) engine.DontDestroyOnLoad(&engine.CreateObject(kResumeMarker));
    engine.LoadScene(boardScene);
}

bool ContinueGame::TakeResumeRequest(Engine& engine) {
    GameObject* marker = engine.Find(kResumeMarker);
    if (!marker) return false;
    engine.Destroy(marker);
    return true;
}

}  // namespace Match3
