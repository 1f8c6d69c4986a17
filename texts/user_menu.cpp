#include "texts/user_menu.hpp"

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"

namespace Match3 {

void UserMenu::Awake() {
    PreferenceStore& prefs = gameObject().engine().prefs();
    gameObject().SetActive(prefs.GetInt("FLAG_COLLECT_CHOCO_BEAN") == 1 && prefs.GetInt("FLAG_MATCH3_API_LOGGED_IN") == 1);
}

}  // namespace Match3
