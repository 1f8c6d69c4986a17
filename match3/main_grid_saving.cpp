// MainGrid's game in progress: after every move that leaves a move, the board, the score and the
// difficulty are kept in the preference store (which writes them durably, at most a second
// behind); a finished game is dropped. A board started through Home's "Continue" takes them back.
#include <map>

#include "match3/continue_game.hpp"
#include "match3/jewel_property.hpp"
#include "match3/main_grid.hpp"
#include "match3/saved_game.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

void MainGrid::SaveGame() {
    if (rows < 1 || columns < 1) return;
    PreferenceStore& prefs = gameObject().engine().prefs();
    SavedGame g;
    g.board = ColorNames();
    for (const auto& row : g.board)
        for (const std::string& color : row)
            if (color.empty()) return;  // a cell without a jewel: nothing worth keeping
    g.score = score;
    int difficulty = prefs.GetInt(PrefKeys::kDifficulty);
    g.difficulty = difficulty == 2 || difficulty == 3 ? difficulty : 1;
    g.bestBefore = bestBefore_;
    prefs.SetString(PrefKeys::kGameInProgress, g.ToJson());
}

bool MainGrid::Resume() {
    Engine& engine = gameObject().engine();
    if (!ContinueGame::TakeResumeRequest(engine)) return false;
    PreferenceStore& prefs = engine.prefs();
    std::string why;
    std::optional<SavedGame> kept = SavedGame::FromJson(prefs.GetString(PrefKeys::kGameInProgress), rows, columns, &why);
    if (!kept) {
        Log::Warning("The kept game cannot be resumed (" + why + "); a new game starts");
        return false;
    }
    // The template of each colour, from the sets of every difficulty.
    std::map<std::string, const Prefab*> byColor;
    const std::vector<Prefab>* sets[] = {&jewelPrefabEasy, &jewelPrefabMedium, &jewelPrefabHard};
    for (const std::vector<Prefab>* set : sets)
        for (const Prefab& prefab : *set) {
            GameObject* probe = engine.Instantiate(prefab, &gameObject());
            if (JewelProperty* p = probe ? probe->GetComponent<JewelProperty>() : nullptr) byColor.emplace(p->color(), &prefab);
            engine.Destroy(probe);
        }
    for (const auto& row : kept->board)
        for (const std::string& color : row)
            if (!byColor.count(color)) {
                Log::Warning("The kept game has a jewel of colour \"" + color + "\", which no template makes; a new game starts");
                return false;
            }
    const float side = cellSize + cellSize * -0.2f;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            GameObject* jewel = engine.Instantiate(*byColor.at(kept->board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]), &gameObject());
            if (!jewel) continue;
            jewel->rect.size = {side, side};
            jewel->rect.anchoredPosition = {cellSize * static_cast<float>(column), cellSize * static_cast<float>(row)};
            if (JewelProperty* p = jewel->GetComponent<JewelProperty>()) {
                p->setRow(row);
                p->setColumn(column);
            }
            PutJewel(row, column, jewel);
        }
    if (!AnyMoveLeft()) {
        // Kept games always have a move; one without could never end.
        Log::Warning("The kept board has no move left; a new game starts");
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                engine.Destroy(JewelAt(row, column));
                PutJewel(row, column, nullptr);
            }
        prefs.DeleteKey(PrefKeys::kGameInProgress);
        return false;
    }
    prefs.SetInt(PrefKeys::kDifficulty, kept->difficulty);
    score = displayScore = kept->score;
    if (Text* t = scoreText.Get()) t->text = std::to_string(displayScore);
    prefs.SetInt(PrefKeys::kScore, score);
    bestBefore_ = kept->bestBefore;
    Log::Info("Resumed the kept game: score " + std::to_string(score) + ", difficulty " + std::to_string(kept->difficulty));
    return true;
}

}  // namespace Match3
