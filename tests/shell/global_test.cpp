/*
 * Drives the click handlers of a Global component in a small scene and checks what each click
 * leaves behind in the preferences, the button sprites, the log, the ad consent, the opened
 * addresses and the audio sources. A test writes its flags into the Rig's preferences first, then
 * has Lay build the scene, then runs a few frames so that the screen shows those flags. After that
 * it calls the handlers directly, without a tap. Some effects must hold as soon as the handler
 * returns and others only at the next frame, so the place of each RunUntil or Step between the
 * checks is part of what is tested.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/headless/headless_audio.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/audio_manager.hpp"
#include "shell/global.hpp"
#include "tests/ads/ads_rig.hpp"

namespace {
using AdsTest::Rig;

// Plain pointers into the scene that Lay builds; nothing here owns them, so use a Screen only
// while its Rig and that scene live.
struct Screen {
    Global* global = nullptr;
    Button* ads = nullptr;
    Button* sound = nullptr;
    Button* music = nullptr;
    Button* beans = nullptr;
    Button* userMenu = nullptr;
};

// Load has to run the callback before it returns, because the callback fills the local s, which is
// then returned by value. Pass withAudio as true when a test needs AudioManager::instance.
Screen Lay(Rig& rig, bool withAudio = false) {
    Screen s;
    rig.Load([&s, withAudio](GameObject& canvas) {
        if (withAudio) Scenes::AddAudioManager(canvas.engine());
        s.ads = &AdsTest::MakeButton(canvas, "InterestBasedAdsButton");
        s.sound = &AdsTest::MakeButton(canvas, "SoundButton");
        s.music = &AdsTest::MakeButton(canvas, "MusicButton");
        s.beans = &AdsTest::MakeButton(canvas, "CollectChocoBeanButton");
        s.userMenu = &AdsTest::MakeButton(canvas, "UserMenuButton");
        // The fields are set after AddComponent has returned, so whatever AddComponent itself runs
        // still sees their defaults.
        auto& g = canvas.engine().CreateObject("Global", &canvas).AddComponent<Global>();
        g.privacyUrl = "https://example.org/privacy";
        // Ends in "id=" because the application identifier is appended to it: the link test
        // expects this text followed directly by org.example.jewels.
        g.appUrl = "https://store.example.org/store/apps/details?id=";
        g.applicationIdentifier = "org.example.jewels";
        g.InterestBasedAdsButton = s.ads;
        g.soundButton = s.sound;
        g.musicButton = s.music;
        g.collectChocoBeanButton = s.beans;
        g.userMenuButton = s.userMenu;
        s.global = &g;
    });
    return s;
}

const std::string& Sprite(Button* b) { return b->image->sprite; }

// Four toggles times three start values make twelve runs, each with a Rig of its own, so no flag
// carries over from one run to the next.
TEST(Global, EachToggleFlipsItsFlagFromZeroOneAndTwoAndShowsItsSwitch) {
    struct Toggle {
        const char* key;
        // Pointers to members let one loop body serve all four toggles: the button is picked from
        // the Screen and the handler is called on its Global.
        Button* Screen::*button;
        void (Global::*click)();
    };
    const Toggle toggles[] = {{"FLAG_INTEREST_BASED_ADS", &Screen::ads, &Global::OnClickInterestBasedAdsButton},
                              {"FLAG_SOUND", &Screen::sound, &Global::OnClickSoundButton},
                              {"FLAG_MUSIC", &Screen::music, &Global::OnClickMusicButton},
                              {"FLAG_COLLECT_CHOCO_BEAN", &Screen::beans, &Global::OnClickCollectChocoBeanButton}};
    // Only 1 counts as on. From 2 the switch shows off, the first click writes 1 and the second
    // writes 0, just as from 0; a handler that computed 1 - value would write -1 and fail here.
    const struct {
        int start;
        const char* shownAtStart;
        int afterOne, afterTwo;
    } values[] = {{0, "switch_off", 1, 0}, {1, "switch_on", 0, 1}, {2, "switch_off", 1, 0}};
    for (const Toggle& t : toggles)
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(t.key) + " from " + std::to_string(v.start));
            Rig rig;
            rig.prefs().SetInt(t.key, v.start);
            Screen s = Lay(rig);
            rig.RunUntil(0.05);
            Button* b = s.*t.button;
            EXPECT_EQ(Sprite(b), v.shownAtStart);
            (s.global->*t.click)();
            EXPECT_EQ(rig.prefs().GetInt(t.key), v.afterOne);
            // The logged number is the value before the click: starting from 2, the line ends in
            // ": 2" although the preference already holds 1.
            EXPECT_TRUE(rig.log.Contains(std::string(t.key) + ": " + std::to_string(v.start), LogLevel::Info));
            rig.RunUntil(0.1);  // the choco-bean switch follows at the next frame
            EXPECT_EQ(Sprite(b), v.afterOne == 1 ? "switch_on" : "switch_off");
            (s.global->*t.click)();
            // No frame runs between the second click and this check, so the handler itself must
            // write the preference.
            EXPECT_EQ(rig.prefs().GetInt(t.key), v.afterTwo);
        }
}

// Starting from 1, the first click stores 0 and must pass false; the second stores 1 and must pass
// true.
TEST(Global, TheAdsToggleHandsTheNewValueToTheFacadeAsConsent) {
    Rig rig;
    rig.prefs().SetInt("FLAG_INTEREST_BASED_ADS", 1);
    Screen s = Lay(rig);
    rig.RunUntil(0.05);
    s.global->OnClickInterestBasedAdsButton();
    // Comparing with a filled optional tells a refusal from no answer: an empty consent would not
    // equal false and would fail.
    EXPECT_EQ(rig.facade().consent(), std::optional<bool>(false));
    s.global->OnClickInterestBasedAdsButton();
    EXPECT_EQ(rig.facade().consent(), std::optional<bool>(true));
    // The other toggles leave the consent alone.
    s.global->OnClickSoundButton();
    EXPECT_EQ(rig.facade().consent(), std::optional<bool>(true));
}

// The user menu button must follow FLAG_COLLECT_CHOCO_BEAN alone, so the same steps run with the
// login flag at 0 and at 1.
TEST(Global, TheChocoBeanFlagShowsOrHidesTheUserMenuButtonAtTheNextFrame) {
    for (int loggedIn : {0, 1}) {
        SCOPED_TRACE(loggedIn);
        Rig rig;
        rig.prefs().SetInt("FLAG_MATCH3_API_LOGGED_IN", loggedIn);
        rig.prefs().SetInt("FLAG_COLLECT_CHOCO_BEAN", 1);
        Screen s = Lay(rig);
        rig.RunUntil(0.05);
        EXPECT_TRUE(s.userMenu->gameObject().activeSelf());
        s.global->OnClickCollectChocoBeanButton();
        // Still visible straight after the click, since the change waits for a frame; this check
        // has to stay ahead of the Step.
        EXPECT_TRUE(s.userMenu->gameObject().activeSelf());
        rig.engine().Step(1.0 / 60);
        EXPECT_FALSE(s.userMenu->gameObject().activeSelf());
        EXPECT_EQ(Sprite(s.beans), "switch_off");
        s.global->OnClickCollectChocoBeanButton();
        rig.engine().Step(1.0 / 60);
        EXPECT_TRUE(s.userMenu->gameObject().activeSelf());
    }
}

TEST(Global, TheLinkButtonsOpenTheStorePageOfThisAppAndThePrivacyPage) {
    Rig rig;
    Screen s = Lay(rig);
    rig.RunUntil(0.05);
    EXPECT_TRUE(rig.log.Contains("App Identifier: org.example.jewels", LogLevel::Info));
    s.global->OnClickRateButton();
    s.global->OnClickPrivacyButton();
    // Comparing the whole list checks the order as well, and that neither click opened an address
    // twice.
    EXPECT_EQ(rig.urls().opened(), (std::vector<std::string>{"https://store.example.org/store/apps/details?id=org.example.jewels",
                                                             "https://example.org/privacy"}));
    EXPECT_TRUE(rig.log.Contains("open URL: https://example.org/privacy", LogLevel::Info));
    // A setting that names something other than a web or mail address is not handed to the system.
    s.global->privacyUrl = "file:///etc/passwd";
    s.global->OnClickPrivacyButton();
    // The count stays at the two addresses opened above, so the file address was not passed on.
    EXPECT_EQ(rig.urls().opened().size(), 2u);
}

// What a player hears: the music stops the moment the switch goes off and comes back when it
// goes on; the effects still sounding stop with theirs.
TEST(Global, TheSwitchesSilenceWhatSoundsAtOnceAndMusicOnPlaysIt) {
    Rig rig;
    // The cast is unchecked, so it holds only as long as the Rig's runtime plays through a
    // HeadlessAudio.
    auto* audio = static_cast<HeadlessAudio*>(&rig.runtime().audio());
    rig.prefs().SetInt("FLAG_MUSIC", 1);
    rig.prefs().SetInt("FLAG_SOUND", 1);
    Screen s = Lay(rig, true);
    rig.RunUntil(0.05);
    // Lay was called with withAudio true, which put the AudioManager into the scene; without it
    // there would be no instance from this scene to use here.
    Match3::AudioManager& am = *Match3::AudioManager::instance;
    auto source = [&am](const std::string& name) {
        for (auto& sound : am.sounds)
            if (sound.name == name) return sound.source;
        ADD_FAILURE() << "no sound " << name;
        // The cast gives both return statements the same type, which a lambda without a declared
        // return type needs.
        return static_cast<AudioSource*>(nullptr);
    };
    am.Play("bg_music");
    rig.RunUntil(0.1);
    ASSERT_TRUE(source("bg_music")->isPlaying());

    s.global->OnClickMusicButton();
    EXPECT_EQ(rig.prefs().GetInt("FLAG_MUSIC"), 0);
    EXPECT_FALSE(source("bg_music")->isPlaying()) << "off is silence now, not at the next request";
    // Two more seconds of frames show that nothing starts the music again while the flag is 0.
    rig.RunUntil(2.0);
    EXPECT_FALSE(source("bg_music")->isPlaying());
    s.global->OnClickMusicButton();
    EXPECT_TRUE(source("bg_music")->isPlaying()) << "on plays the music again";
    // A single pause for the whole off and on cycle: the click that turned the music off made it,
    // and turning it on added none.
    EXPECT_EQ(audio->Count("bg_music", "pause"), 1);

    am.Play("match");
    ASSERT_TRUE(source("match")->isPlaying());
    s.global->OnClickSoundButton();
    EXPECT_EQ(rig.prefs().GetInt("FLAG_SOUND"), 0);
    EXPECT_FALSE(source("match")->isPlaying());
    EXPECT_TRUE(source("bg_music")->isPlaying()) << "the effects' switch leaves the music alone";
    // Turning effects back on must not replay "match", unlike the music switch, which starts its
    // music again.
    s.global->OnClickSoundButton();
    EXPECT_FALSE(source("match")->isPlaying()) << "an effect is played again only when it is asked for";
}

}  // namespace
