/*
 * Decides once, at creation, whether the user menu's object is active, from two stored flags.
 */
#include "texts/user_menu.hpp"

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

void UserMenu::Awake() {
    PreferenceStore& prefs = gameObject().engine().prefs();
    // Only the exact value 1 counts as set, and both flags need it: 1 and 0 hide the menu.
    gameObject().SetActive(prefs.GetInt(PrefKeys::kCollectChocoBean) == 1 && prefs.GetInt(PrefKeys::kLoggedIn) == 1);
}

}  // namespace Match3
