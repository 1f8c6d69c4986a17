#include "shell/global.hpp"

#include "platform/ads/ad_mediation.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/system/url_opener.hpp"
#include "shell/pref_keys.hpp"

using namespace Match3::PrefKeys;

void Global::Start() {
    Log::Info("App Identifier: " + applicationIdentifier);
    appUrl += applicationIdentifier;
    SetupInterestBasedAdsButton();
    SetupSoundButton();
    SetupMusicButton();
}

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
    if (Button* menu = userMenuButton.Get(); menu && menu->gameObject().activeSelf() != on)
        menu->gameObject().SetActive(on);
}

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
void Global::OnClickSoundButton() { ShowSwitch(soundButton, Flip(kSound)); }
// Music that plays goes on and paused music stays paused: the flag is read at the next request.
void Global::OnClickMusicButton() { ShowSwitch(musicButton, Flip(kMusic)); }
// The image and the user menu button follow at the next per-frame step.
void Global::OnClickCollectChocoBeanButton() { Flip(kCollectChocoBean); }

void Global::Open(const std::string& url) {
    if (UrlOpener* opener = gameObject().engine().Service<UrlOpener>())
        opener->Open(url);
    else
        Log::Warning("Global: no URL service is provided to the engine; cannot open " + url);
}

void Global::OnClickRateButton() { Open(appUrl); }
void Global::OnClickPrivacyButton() { Open(privacyUrl); }
