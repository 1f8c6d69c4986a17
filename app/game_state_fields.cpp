/*
 * Adds the state of the scene's board to a JSON document, reading the scores and flags from the
 * grid component and the best score from the preferences.
 */
#include "app/game_state_fields.hpp"

#include "match3/main_grid.hpp"
#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"

namespace App {

void Match3StateFields(Engine& engine, nlohmann::ordered_json& doc) {
    GameObject* board = engine.Find("Board");
    auto* grid = board ? board->GetComponent<Match3::MainGrid>() : nullptr;
    // A scene without a "Board" object, or whose board lacks the grid component, leaves the
    // document untouched, so readers must allow for missing fields.
    if (!grid) return;
    doc["board"] = grid->ColorNames();
    doc["score"] = grid->Score();
    doc["displayScore"] = grid->DisplayScore();
    doc["bestScore"] = engine.prefs().GetInt(Match3::PrefKeys::kBestScore);
    doc["gameOver"] = grid->IsGameOver();
    doc["gameOverPopupShown"] = grid->IsGameOverPopupShown();
}

}  // namespace App
