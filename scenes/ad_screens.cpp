/*
 * Builds the advertising and settings widgets under a canvas and wires them to their components.
 * AddFreeHearts sets up two rewarded-video roads, puts one on the board's button and returns the
 * other, which AddSettingsScreen takes through its freeHearts pointer. That result points into a
 * component's field, so the component must still exist when the settings screen is built. The
 * listeners hold components by reference and rely on them living as long as the buttons.
 * AddSettingsScreenToBackKey finds the finished panel by name, so it has to run after
 * AddSettingsScreen.
 */
#include "scenes/ad_screens.hpp"

#include "ads/ad_mob.hpp"
#include "ads/ad_mob_con.hpp"
#include "ads/ads_banner.hpp"
#include "ads/ads_for_free_hearts.hpp"
#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/back_key.hpp"
#include "shell/global.hpp"
#include "shell/pref_keys.hpp"
#include "shell/ui_toggler.hpp"
#include "texts/language_switch.hpp"
#include "texts/screen_text.hpp"

namespace Scenes {

namespace {

const Color kInk = Color::Rgb(0x5A3A12);
const Color kCream = Color::Rgb(0xFFF4DC);
const Color kViolet = Color::Rgb(0x8E5BD6);
const double kThanksSeconds = 3.0;

// A switch: the caption on the left, the switch image as the button on the right.
Button& SwitchRow(GameObject& window, const std::string& name, const std::string& caption, float y) {
    // The caption is a sibling of the switch, named after it with "Label" added; AddSettingsScreen
    // relies on that name to find it for translation. It spans x -200 to 80 and the switch 92 to
    // 188, which leaves a gap of 12.
    Text& label = MakeLabel(window, name + "Label", caption, {-60, y}, {280, 50}, 28, kInk);
    label.align = TextAlign::Left;
    Image& img = MakePanel(window, name, {140, y}, {96, 48}, Color::White(), "switch_off");
    Button& b = img.gameObject().AddComponent<Button>();
    b.image = &img;
    return b;
}

}  // namespace

// The returned function captures a component by reference and messageUI is the address of that
// component's field, so the result is usable while the "FreeHearts" object lives.
SecondFreeHearts AddFreeHearts(GameObject& canvas, const AdsSceneSettings& settings) {
    Engine& engine = canvas.engine();
    MakeLabel(canvas, "HeartCaption", "HEARTS", {-200, -333}, {120, 26}, 20, Color::Rgb(0xF7C948));
    // Filled when the scene starts by the heart widget; until its first run it shows the stored count.
    Text& hearts = MakeLabel(canvas, "HeartScoreText", std::to_string(engine.prefs().GetInt(Match3::PrefKeys::kFreeHeartCount)),
                             {-200, -367}, {120, 40}, 34);
    Button& button = MakeButton(canvas, "FreeHeartsButton", "Free hearts +" + std::to_string(settings.freeHeartValue),
                                {0, -352}, {220, 60}, Color::Rgb(0xE5484D));

    // Both roads start out with this one panel. AddSettingsScreen later gives the second road a
    // note of its own; where that step is left out, the second road keeps this one.
    Image& notReady = MakePanel(canvas, "AdNotReadyPanel", {0, -230}, {460, 100}, kCream, "panel");
    // Lets presses through to what lies beneath the note while it is shown.
    notReady.raycastTarget = false;
    MakeLabel(notReady.gameObject(), "Text", "The video is not ready yet. Try again soon.", {}, {440, 80}, 22, kInk);
    notReady.gameObject().SetActive(false);

    // The SDK road's event trace, shown in test mode only.
    // Two wrapped lines inside the screen's edges, between the heart row and the banner: the latest
    // three markers fit.
    Text& trace = MakeLabel(canvas, "AdDebugText", "", {0, -403}, {500, 34}, 12, Color::Rgb(0xA89CC8));

    GameObject& ads = engine.CreateObject("FreeHearts", &canvas);
    auto& con = ads.AddComponent<Match3::AdMobCon>();
    con.liveAndroidAppId = settings.liveAppId;
    con.liveAndroidRewardedAdUnitId = settings.liveRewardedUnitId;
    con.testAd = settings.testAd;
    con.debugMarkerLimit = 3;
    con.heartScoreText = &hearts;
    con.debugText = &trace;
    con.freeHeartValue = settings.freeHeartValue;
    con.messageUI = notReady.gameObject().ref();
    // This road gets the same heart label, value and note as the SDK road, so the two start from
    // the same setup whichever button runs them.
    auto& facadeHearts = ads.AddComponent<Match3::AdsForFreeHearts>();
    facadeHearts.heartScoreText = &hearts;
    facadeHearts.freeHeartValue = settings.freeHeartValue;
    facadeHearts.messageUI = notReady.gameObject().ref();
    // Each road has a button: the board's takes the one the settings name, the settings
    // screen's the other.
    std::function<void()> sdkRoad = [&con] { con.ShowRewardedAd(); };
    std::function<void()> facadeRoad = [&facadeHearts] { facadeHearts.ShowRewardedVideoAd(); };
    // The word "facade" swaps the roads, and other text gives the SDK road to the board. With
    // "sdk", the button runs con and the caller receives facadeRoad with the address of
    // facadeHearts.messageUI. The function and the address must come from the same component, or
    // the note would be set on the wrong road.
    bool facadeFirst = settings.freeHeartsRoad == "facade";
    button.AddListener(facadeFirst ? facadeRoad : sdkRoad);
    return facadeFirst ? SecondFreeHearts{sdkRoad, &con.messageUI} : SecondFreeHearts{facadeRoad, &facadeHearts.messageUI};
}

void AddBannerKeeper(GameObject& canvas) {
    canvas.engine().CreateObject("AdsBanner", &canvas).AddComponent<Match3::AdsBanner>();
}

void AddBonusVideo(GameObject& canvas, const AdsSceneSettings& settings, Vec2 buttonPosition) {
    Button& button = MakeButton(canvas, "BonusVideoButton", "Bonus video", buttonPosition, {200, 60}, Color::Rgb(0x30A46C));
    // In the free row under the title, clear of every button.
    Text& thanks = MakeLabel(canvas, "BonusThanksText", "Thanks for watching!", {0, 135}, {400, 34}, 26,
                             Color::Rgb(0xF7C948));
    thanks.gameObject().SetActive(false);
    auto& admob = canvas.engine().CreateObject("AdMob", &canvas).AddComponent<AdMob>();
    admob.testAd = settings.testAd;
    // This controller takes the generic pair of ids, not the pair that AddFreeHearts uses; test
    // mode is common to both.
    admob.liveAndroidAppId = settings.genericLiveAppId;
    admob.liveAndroidRewardedAdUnitId = settings.genericLiveRewardedUnitId;
    admob.rewardedAdVideoButton = &button;
    button.AddListener([&admob] { admob.ShowRewardedAd(); });
    // The callbacks keep a reference object instead of a plain pointer, so each can ask at the
    // time it runs whether the note still exists.
    ObjectRef note = thanks.gameObject().ref();
    admob.CompleteReawrdEvent.push_back([note, &admob] {
        GameObject* n = note.Get();
        if (!n) return;
        n->SetActive(true);
        // The hiding is scheduled on admob, and the note is looked up afresh when the 3 seconds
        // are over because it may have gone in between.
        admob.Invoke(kThanksSeconds, [note] {
            if (GameObject* shown = note.Get()) shown->SetActive(false);
        });
    });
}

void AddSettingsScreen(GameObject& canvas, const AdsSceneSettings& settings, Button* userMenuButton,
                       Vec2 buttonPosition, const SecondFreeHearts* freeHearts, const std::string& supportEmail) {
    Engine& engine = canvas.engine();
    Button& opener = MakeButton(canvas, "SettingsButton", "Settings", buttonPosition, {140, 60}, kViolet);

    // With the free-hearts button the screen is taller, and the rows make room for it.
    float lift = freeHearts ? 35.0f : 0.0f;
    // The extra 80 units of height move the top edge up by 40, and lift moves the upper rows up by
    // 35. The title goes from 260 to 295, for example.
    GameObject& panel = MakeModalPanel(canvas, "GlobalPanel", {460, freeHearts ? 720.0f : 640.0f});
    // The result is used without a check: the modal panel must have a direct child with this name,
    // which holds the rows and buttons.
    GameObject& window = *panel.FindChild("Window");
    Text& title = MakeLabel(window, "Title", "Settings", {0, 260 + lift}, {400, 60}, 46, kInk);
    title.bold = true;
    Match3::ShowTranslated(title, "settings_title");
    Button& sound = SwitchRow(window, "SoundButton", "Sound effects", 185 + lift);
    Button& music = SwitchRow(window, "MusicButton", "Music", 115 + lift);
    Button& beans = SwitchRow(window, "CollectChocoBeanButton", "Collect choco beans", 45 + lift);
    Button& ads = SwitchRow(window, "InterestBasedAdsButton", "Interest-based ads", -25 + lift);
    // The language: its caption and the button in the language in use.
    Text& languageLabel = MakeLabel(window, "LanguageLabel", "", {-60, -95 + lift}, {280, 50}, 28, kInk);
    languageLabel.align = TextAlign::Left;
    Match3::ShowTranslated(languageLabel, "settings_language");
    Button& language = MakeButton(window, "LanguageButton", "", {120, -95 + lift}, {150, 52}, Color::Rgb(0x3D8BFD));
    Match3::ShowTranslatedCaption(language.gameObject(), "language_name");
    auto& languageSwitch = language.gameObject().AddComponent<Match3::LanguageSwitch>();
    language.AddListener([&languageSwitch] { languageSwitch.OnClickLanguageButton(); });
    // The lower rows move down by 35 while the language row moves up by 35. The distance from
    // language to links grows from 85 (-95 to -180) to 155 (-60 to -215), and the button for more
    // hearts sits in the middle at -137. A change to one of these numbers needs the others checked
    // too.
    float linksY = freeHearts ? -215 : -180, closeY = freeHearts ? -297 : -262;
    Button& rate = MakeButton(window, "RateButton", "Rate us", {-105, linksY}, {190, 64}, Color::Rgb(0x30A46C));
    Button& privacy = MakeButton(window, "PrivacyButton", "Privacy", {105, linksY}, {190, 64}, Color::Rgb(0x3D8BFD));
    Button& close = MakeButton(window, "CloseButton", "Close", {0, closeY}, {200, 60}, kViolet);
    Match3::ShowTranslatedCaption(close.gameObject(), "button_close");
    Match3::ShowTranslatedCaption(rate.gameObject(), "settings_rate_us");
    Match3::ShowTranslatedCaption(privacy.gameObject(), "settings_privacy");
    // The pairs join a switch to its translation key. A new switch made by SwitchRow needs an
    // entry here to have its caption translated.
    const std::pair<GameObject*, const char*> captions[] = {{&sound.gameObject(), "settings_sound"},
                                                           {&music.gameObject(), "settings_music"},
                                                           {&beans.gameObject(), "settings_collect_choco_beans"},
                                                           {&ads.gameObject(), "settings_interest_based_ads"}};
    // The caption is looked up in the window by name, as in "SoundButton" giving
    // "SoundButtonLabel". A switch whose label is not found keeps its text as built.
    for (auto [button, key] : captions)
        if (GameObject* label = window.FindChild(button->name + "Label")) Match3::ShowTranslated(*label->GetComponent<Text>(), key);
    if (freeHearts) {
        Button& more = MakeButton(window, "MoreFreeHeartsButton", "More free hearts +" + std::to_string(settings.freeHeartValue),
                                  {0, -137}, {300, 56}, Color::Rgb(0xE5484D));
        more.AddListener(freeHearts->show);
        // The number is handed over after the caption has been tied to its key, so Apply has to
        // follow for the text to take it in. Without a ScreenText the step is skipped.
        if (Match3::ScreenText* caption = Match3::ShowTranslatedCaption(more.gameObject(), "settings_more_free_hearts")) {
            caption->numbers = {settings.freeHeartValue};
            caption->Apply();
        }
        // Its note lies over the button, inside the window (the board's lies under the screen).
        Image& note = MakePanel(window, "MoreFreeHeartsNotReady", {0, -137}, {420, 70}, Color::Rgb(0xFFE9B8), "panel");
        // The note covers the button, so it must let presses through or the button could not be
        // used while the note is shown.
        note.raycastTarget = false;
        Match3::ShowTranslated(MakeLabel(note.gameObject(), "Text", "The video is not ready yet. Try again soon.", {}, {400, 60}, 20, kInk),
                               "video_not_ready");
        note.gameObject().SetActive(false);
        // Writes through the pointer into the second road's component, replacing the board's panel
        // there. The road on the board's button keeps its own panel.
        if (freeHearts->messageUI) *freeHearts->messageUI = note.gameObject().ref();
    }

    // Global sits on an object that is always shown: its per-frame step keeps the user menu
    // button in line with the choco-bean flag also while the screen is closed.
    auto& global = engine.CreateObject("Global", &canvas).AddComponent<Global>();
    global.privacyUrl = settings.privacyUrl;
    global.appUrl = settings.storeAppUrl;
    global.applicationIdentifier = settings.applicationId;
    global.InterestBasedAdsButton = &ads;
    global.soundButton = &sound;
    global.musicButton = &music;
    global.collectChocoBeanButton = &beans;
    global.userMenuButton = userMenuButton;
    ads.AddListener([&global] { global.OnClickInterestBasedAdsButton(); });
    sound.AddListener([&global] { global.OnClickSoundButton(); });
    music.AddListener([&global] { global.OnClickMusicButton(); });
    beans.AddListener([&global] { global.OnClickCollectChocoBeanButton(); });
    // Built after the link buttons so that it is drawn over them. Those reach from x -200 to 200,
    // and the note, 440 wide at the same height, covers both.
    global.onOpenFailed = MakeLinkNote(window, "LinkNote", {0, linksY}, {440, 96}, supportEmail, global);
    rate.AddListener([&global] { global.OnClickRateButton(); });
    privacy.AddListener([&global] { global.OnClickPrivacyButton(); });

    // The toggler sits on the opener because that stays shown while the panel is hidden. Opening
    // and closing go through this one component, so its two music flags hold for both.
    auto& toggler = opener.gameObject().AddComponent<Match3::UIToggler>();
    toggler.theUI = panel.ref();
    toggler.pauseMusic = false;  // the music toggle lives on this screen
    toggler.turnOnMusic = false;
    opener.AddListener([&toggler] { toggler.show(); });
    close.AddListener([&toggler] { toggler.hide(); });
}

}  // namespace Scenes

namespace Scenes {

// FindChild looks for the panel directly under the canvas, while the Close button lies deeper, in
// the window, and needs FindDescendant. When either is absent nothing is registered and no error
// is raised.
void AddSettingsScreenToBackKey(BackKey& back, GameObject& canvas) {
    GameObject* panel = canvas.FindChild("GlobalPanel");
    GameObject* close = panel ? panel->FindDescendant("CloseButton") : nullptr;
    if (!close) return;
    // Clicking the real button runs whatever listeners it has, so later additions to Close also
    // reach the back key. The Button is fetched once, here, and must outlive this entry.
    back.Add(panel->ref(), [button = close->GetComponent<Button>()] { button->Click(); });
}

}  // namespace Scenes
