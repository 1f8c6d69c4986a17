#pragma once
// Global: the settings screen. Four toggles (interest-based ads, sound effects, music, choco-bean
// collection), each an int flag in the preference store shown by one of two switch images, and
// the rate and privacy buttons, which open their pages through the system's URL service
// (engine.Service<UrlOpener>()). Every frame the choco-bean flag shows or hides the user menu
// button. The interest-based-ads toggle also hands the new consent to the ad mediation facade;
// the sound and music switches act on what is sounding at once (off is silence now, music on
// plays it).
#include <functional>
#include <string>

#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

class Global : public Component {
public:
    std::string privacyUrl = "https://jewelmatch.example.org/privacy";  // a setting
    /// The store's app-details page up to and including "id="; the identifier is appended at start.
    std::string appUrl = "https://play.google.com/store/apps/details?id=";  // a setting
    std::string sprite_switch_off = "switch_off";
    std::string sprite_switch_on = "switch_on";
    Ref<Button> InterestBasedAdsButton;
    Ref<Button> soundButton;
    Ref<Button> musicButton;
    Ref<Button> collectChocoBeanButton;
    Ref<Button> userMenuButton;
    /// The installed package's identifier (a setting of the build, copied in by the scene).
    std::string applicationIdentifier = "org.jewelmatch.match3";

    void Start() override;
    void Update() override { SetupCollectChocoBeanButton(); }

    void OnClickRateButton();
    void OnClickPrivacyButton();
    void OnClickInterestBasedAdsButton();
    void OnClickSoundButton();
    void OnClickMusicButton();
    void OnClickCollectChocoBeanButton();

private:
    void SetupInterestBasedAdsButton();
    void SetupSoundButton();
    void SetupMusicButton();
    void SetupCollectChocoBeanButton();
    void ShowSwitch(const Ref<Button>& button, int flag);
    /// Reads the flag, logs "<key>: <old value>", writes the flipped value; returns the new one.
    int Flip(const char* key, bool handConsentToFacade = false);
    void Open(const std::string& url);
public:
    /// Called on the main loop when a link could not be handed to the system (no browser or mail
    /// program), with its address; the scene shows the player a note.
    std::function<void(const std::string& url)> onOpenFailed;
};
