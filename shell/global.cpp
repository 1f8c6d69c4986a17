/*
 * Keeps the switch images, the stored flags and the running audio in step. Start paints three of
 * the switches from the preference store, while the choco-bean one is repainted each frame. A
 * click goes through Flip, which stores the new value and returns it, and the handler then applies
 * that value to the image and the sound. Links go through Open, which reports a failure to the
 * scene.
 */
#include "shell/global.hpp"

#include "platform/ads/ad_mediation.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/system/url_opener.hpp"
#include "shell/audio_manager.hpp"
#include "shell/pref_keys.hpp"

using namespace Match3::PrefKeys;

void Global::Start() {
    Log::Info("App Identifier: " + applicationIdentifier);
    // Appends in place, so a second run on the same object would add the identifier twice.
    appUrl += applicationIdentifier;
    SetupInterestBasedAdsButton();
    SetupSoundButton();
    SetupMusicButton();
}

// Shows the on image for exactly 1 and the off image for any other value. A button that is not
// set, or has no image, is skipped.
void Global::ShowSwitch(const Ref<Button>& button, int flag) {
    Button* b = button.Get();
    if (!b) return;
    if (Image* img = b->image.Get()) img->sprite = flag == 1 ? sprite_switch_on : sprite_switch_off;
}

void Global::SetupInterestBasedAdsButton() { ShowSwitch(InterestBasedAdsButton, gameObject().engine().prefs().GetInt(kInterestBasedAds)); }
void Global::SetupSoundButton() { ShowSwitch(soundButton, gameObject().engine().prefs().GetInt(kSound)); }
void Global::SetupMusicButton() { ShowSwitch(musicButton, gameObject().engine().prefs().GetInt(kMusic)); }

void Global::SetupCollectChocoBeanButton() {
    bool on = gameObject().engine().prefs().GetInt(kCollectChocoBean) == 1;
    ShowSwitch(collectChocoBeanButton, on ? 1 : 0);
    // Runs each frame, so SetActive is called only when the state really differs.
    if (Button* menu = userMenuButton.Get(); menu && menu->gameObject().activeSelf() != on)
        menu->gameObject().SetActive(on);
}

// Any old value other than 1 counts as off and becomes 1, so 0 and 2 both turn on and 1 turns off.
int Global::Flip(const char* key, bool handConsentToFacade) {
    PreferenceStore& prefs = gameObject().engine().prefs();
    int old = prefs.GetInt(key);
    Log::Info(std::string(key) + ": " + std::to_string(old));
    int now = old == 1 ? 0 : 1;
    if (handConsentToFacade) {
        if (AdMediation* facade = gameObject().engine().Service<AdMediation>())
            facade->SetConsent(now == 1);
        else
            Log::Warning("Global: no ad mediation facade to hand the consent to");
    }
    prefs.SetInt(key, now);
    return now;
}

void Global::OnClickInterestBasedAdsButton() { ShowSwitch(InterestBasedAdsButton, Flip(kInterestBasedAds, true)); }
// The switches act at once: a player who turns a sound off expects silence now, not at the next
// request. Off pauses the music (on resumes it) and cuts the effects that are still sounding.
void Global::OnClickSoundButton() {
    int now = Flip(kSound);
    ShowSwitch(soundButton, now);
    // Switching effects on has nothing to resume; the next request plays as usual.
    if (now == 1 || !Match3::AudioManager::instance) return;
    // These names must match the manager's sound names exactly, otherwise Stop only logs a
    // warning.
    for (const char* effect : {"match", "wrong_match", "game_over"}) Match3::AudioManager::instance->Stop(effect);
}

void Global::OnClickMusicButton() {
    int now = Flip(kMusic);
    ShowSwitch(musicButton, now);
    if (Match3::AudioManager* audio = Match3::AudioManager::instance) {
        if (now == 1)
            audio->Play("bg_music");
        else
            audio->Pause("bg_music");
    }
}
// The image and the user menu button follow at the next per-frame step.
void Global::OnClickCollectChocoBeanButton() { Flip(kCollectChocoBean); }

void Global::Open(const std::string& url) {
    UrlOpener* opener = gameObject().engine().Service<UrlOpener>();
    if (!opener) Log::Warning("Global: no URL service is provided to the engine; cannot open " + url);
    // A missing service and a refused address both end in the callback, if one is set.
    if ((!opener || !opener->Open(url)) && onOpenFailed) onOpenFailed(url);
}

void Global::OnClickRateButton() { Open(appUrl); }
void Global::OnClickPrivacyButton() { Open(privacyUrl); }
