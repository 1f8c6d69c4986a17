/*
 * Swaps a panel and the background music in opposite directions, touching the music first.
 */
#include "shell/ui_toggler.hpp"

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/audio_manager.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

void UIToggler::show() {
    if (gameObject().engine().prefs().GetInt(PrefKeys::kMusic) == 1 && pauseMusic && AudioManager::instance)
        AudioManager::instance->Pause("bg_music");
    // The panel is looked up apart from the music, so a missing panel still leaves the music
    // paused or playing.
    if (GameObject* ui = theUI.Get()) ui->SetActive(true);
}

void UIToggler::hide() {
    if (gameObject().engine().prefs().GetInt(PrefKeys::kMusic) == 1 && turnOnMusic && AudioManager::instance)
        AudioManager::instance->Play("bg_music");
    if (GameObject* ui = theUI.Get()) ui->SetActive(false);
}

}  // namespace Match3
