// What a player meets on the screens: panels that take every touch, the back key, one language at
// a time, and the login panel's Enter and "Later".
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/engine/log.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/input.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/pref_keys.hpp"
#include "tests/match3/board_fixture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"
#include "texts/translate.hpp"

namespace {

using namespace Match3::PrefKeys;

// Helpers on top of the board fixture. Click goes straight to the Button component, with no screen
// position and no raycast, so a test about what covers what has to ask the event system instead.
class Screens : public BoardTest {
protected:
    void Click(const char* name) {
        // A failed ASSERT leaves this helper and not the test that called it; the failure is
        // recorded and the test body runs on.
        ASSERT_NE(Find(name), nullptr) << name;
        Find(name)->GetComponent<Button>()->Click();
        Step();
    }
    // A name that is not found counts as not shown.
    bool Shown(const char* name) { return Find(name) && Find(name)->activeInHierarchy(); }
    // Visits the object itself and then its subtree, parents first. It does not look at the active
    // state, so callers that want visible objects filter for themselves.
    void Each(GameObject& o, const std::function<void(GameObject&)>& fn) {
        fn(o);
        for (GameObject* c : o.children()) Each(*c, fn);
    }
};

// With any panel open, a press on the middle of every button outside it lands on the panel.
TEST_F(Screens, AnOpenPanelTakesEveryTouchOutsideItsWindow) {
    const char* panels[] = {"GlobalPanel", "DifficultyPanel", "HelpPanel", "AccountPanel", "RewardPopup", "LoginPanel"};
    Launch();
    for (const char* name : panels) {
        SCOPED_TRACE(name);
        GameObject* panel = Find(name);
        ASSERT_NE(panel, nullptr);
        // The panel is switched on directly, not through the button that opens it in play, and
        // switched off at the end of the pass, so that one panel's shade cannot stand in for the
        // next one's.
        panel->SetActive(true);
        Step();
        int checked = 0;
        for (GameObject* root : engine->roots())
            Each(*root, [&](GameObject& o) {
                if (!o.activeInHierarchy() || !o.GetComponent<Button>()) return;
                // A button with the panel among its ancestors is part of the panel and may be
                // pressed, so it is left out.
                for (GameObject* p = &o; p; p = p->parent())
                    if (p == panel) return;
                Vec2 at = engine->CanvasToScreen(o.WorldPosition());
                GameObject* hit = engine->events().Raycast(at);
                bool onPanel = false;
                // The hit may be the shade itself or something deep in the panel, such as its
                // window, so the ancestors are searched. If nothing is hit the loop does not run
                // and the check fails.
                for (GameObject* p = hit; p; p = p->parent()) onPanel |= p == panel;
                EXPECT_TRUE(onPanel) << o.name << " can be pressed through " << name;
                ++checked;
            });
        // Guards against a pass that checked nothing: at least four buttons outside the panel must
        // have been tried.
        EXPECT_GT(checked, 3);
        panel->SetActive(false);
        Step();
    }
}

TEST_F(Screens, InEnglishNoTextIsBengaliAndInBengaliTheAccountScreensHaveNoEnglish) {
    for (Match3::Language language : {Match3::Language::English, Match3::Language::Bengali}) {
        SCOPED_TRACE(language == Match3::Language::English ? "English" : "Bengali");
        // The language is set before the launch, so each pass builds its scene with that language
        // already chosen.
        Match3::Translate::SetCurrent(prefs, language);
        prefs.SetInt(kLoggedIn, 0);
        Launch();
        for (const char* name : {"AccountPanel", "RedeemConfirmPanel", "UserTransactionsPanel", "TransactionsPanel",
                                 "SignOutPanel", "LoginPanel", "HelpPanel", "RewardPopup", "BusyPanel"}) {
            SCOPED_TRACE(name);
            GameObject* panel = Find(name);
            ASSERT_NE(panel, nullptr);
            panel->SetActive(true);
            Step(2);
            Each(*panel, [&](GameObject& o) {
                Text* t = o.GetComponent<Text>();
                // Hidden and empty texts have nothing to read and are skipped.
                if (!t || !o.activeInHierarchy() || t->text.empty()) return;
                // The language is told by the label's legacyBengali flag, not by its characters.
                // The English pass has no exceptions; the Bengali one leaves out InfoWhoIsEligible
                // on the login panel and the data named below.
                if (language == Match3::Language::English) {
                    EXPECT_FALSE(t->legacyBengali) << o.name << ": " << t->text;
                } else if (std::string(name) != "LoginPanel" || o.name != "InfoWhoIsEligible") {
                    // What the player typed or the service sent (numbers, names) is not a caption.
                    bool data = o.parent() && (o.parent()->GetComponent<InputField>() || o.name == "UsernameText" ||
                                               o.name == "GameIdText" || o.name == "DiamondPointText" ||
                                               o.name == "TakaScoreText" || o.name == "TakaValue" || o.name == "Points");
                    if (!data) {
                        EXPECT_TRUE(t->legacyBengali) << o.name << " is not Bengali: " << t->text;
                    }
                }
            });
            panel->SetActive(false);
        }
    }
}

TEST_F(Screens, TheLanguageButtonTurnsTheShownTextsAtOnce) {
    prefs.SetInt(kLoggedIn, 1);
    Launch();
    // The label is fetched once and read again after the switch: the same object must change its
    // text in place, without a new launch. Its panel is opened first because the test is about
    // texts already on the screen.
    Text* title = Find("AccountPanel")->FindChild("Window")->FindChild("Title")->GetComponent<Text>();
    Find("AccountPanel")->SetActive(true);
    Step();
    ASSERT_EQ(title->text, Match3::Translate::In(Match3::Language::Bengali, "user_account_title")) << "first run: Bengali";
    EXPECT_TRUE(title->legacyBengali);
    Find("GlobalPanel")->SetActive(true);
    Step();
    Find("LanguageButton")->GetComponent<Button>()->Click();
    Step();
    // The choice must also be stored, as this preference is what a later launch can read.
    EXPECT_EQ(prefs.GetString(kLanguage), "en");
    EXPECT_EQ(title->text, "My account");
    EXPECT_FALSE(title->legacyBengali);
}

TEST_F(Screens, EnterRegistersTheOfferedAccountAndLogsInWithTypedOnes) {
    // The login panel opens with an offered account already filled in. In the first case the
    // fields are left alone and Enter must register it; in the second both are replaced and Enter
    // must log in. The request is recognised by its line in the log.
    struct Case {
        bool typed;
        const char* wanted;
    } cases[] = {{false, "Api: register"}, {true, "Api: login"}};
    // A password typed over the offered one with the offered name kept still registers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        // Set back in each pass, so that the panel is offered again whatever the pass before left
        // in the preferences.
        prefs.SetInt(kLoggedIn, 0);
        Launch();
        ASSERT_TRUE(Shown("LoginPanel"));
        auto* user = Find("UsernameInput")->GetComponent<InputField>();
        auto* pass = Find("PasswordInput")->GetComponent<InputField>();
        if (c.typed) {
            user->SetText("returning_player");
            pass->SetText("my own password");
        }
        // The capture starts after the launch and the typing, so that the lines it holds come from
        // the key press.
        LogCapture log;
        // The key goes to the selected object, so the password field has to be selected before
        // Return is queued.
        engine->events().SetSelected(pass->gameObject().ref());
        engine->input().QueueKey(EditKey::Return);
        Step();
        EXPECT_TRUE(log.Contains(c.wanted, LogLevel::Info));
        // The other request must be absent too; otherwise a panel that sent both would pass.
        EXPECT_FALSE(log.Contains(c.typed ? "Api: register" : "Api: login", LogLevel::Info));
    }
}

TEST_F(Screens, LaterHoldsTheLoginPanelBackUntilTheAccountButton) {
    prefs.SetInt(kLoggedIn, 0);
    prefs.SetInt(kCollectChocoBean, 1);
    Launch();
    ASSERT_TRUE(Shown("LoginPanel"));
    // Reached by way of its panel because the name is not unique: the reward popup has a
    // CloseButton as well.
    Find("LoginPanel")->FindChild("Window")->FindChild("CloseButton")->GetComponent<Button>()->Click();  // "Later"
    Step();
    EXPECT_FALSE(Shown("LoginPanel"));
    EXPECT_EQ(prefs.GetInt(kLoginLater), 1);
    // The second launch stands for the next board. The preferences are kept between the two, so
    // the stored "later" answer is what holds the panel back.
    Launch();
    EXPECT_FALSE(Shown("LoginPanel")) << "not offered again on the next board";
    // Kept for the comparison below: opening the panel by the button must offer a new name, again
    // of 8 characters, and not the one from the launch.
    std::string before = Find("UsernameInput")->GetComponent<InputField>()->text();
    Step();  // the account button is shown by the settings' per-frame step
    Click("UserMenuButton");
    EXPECT_TRUE(Shown("LoginPanel"));
    EXPECT_EQ(Find("UsernameInput")->GetComponent<InputField>()->text().size(), 8u);
    EXPECT_NE(Find("UsernameInput")->GetComponent<InputField>()->text(), before);
}

TEST_F(Screens, SignOutAsksFirstThenForgetsTheAccountAndOffersOne) {
    prefs.SetInt(kLoggedIn, 1);
    prefs.SetString(kUserUsername, "player_one");
    prefs.SetString(kUserId, "0123456789abcdef");
    // Points still waiting to be sent are the one value here that must outlive the account; the id
    // and the name must be gone as keys, not just emptied.
    prefs.SetFloat(kDiamondPointSaved, 12.5f);
    prefs.SetInt(kCollectChocoBean, 1);
    Launch();
    Step();
    Click("UserMenuButton");
    ASSERT_TRUE(Shown("AccountPanel"));
    EXPECT_EQ(Find("UsernameText")->GetComponent<Text>()->text, "player_one");
    // Two buttons are named SignOutButton. This one, on the account panel, just opens the warning;
    // the one on the warning panel carries the sign-out through. Each is therefore looked up from
    // its own panel.
    Find("AccountPanel")->FindChild("Window")->FindChild("SignOutButton")->GetComponent<Button>()->Click();
    Step();
    ASSERT_TRUE(Shown("SignOutPanel"));
    EXPECT_EQ(prefs.GetInt(kLoggedIn), 1) << "nothing happens before the warning is answered";
    Find("SignOutPanel")->FindChild("Window")->FindChild("SignOutButton")->GetComponent<Button>()->Click();
    Step();
    EXPECT_EQ(prefs.GetInt(kLoggedIn), 0);
    EXPECT_FALSE(prefs.HasKey(kUserId));
    EXPECT_FALSE(prefs.HasKey(kUserUsername));
    EXPECT_FLOAT_EQ(prefs.GetFloat(kDiamondPointSaved), 12.5f) << "beans earned here and not sent stay";
    EXPECT_FALSE(Shown("AccountPanel"));
    EXPECT_TRUE(Shown("LoginPanel"));
}

// The scripts of the acceptance: Back with Settings open on Home, and a press through it.
TEST(ScreensScript, OnHomeBackClosesSettingsThenAsksBeforeLeaving) {
    TempDir dir;
    // The press on "Bonus video" is made while Settings is open and must leave it open. The first
    // Escape closes Settings without bringing up the quit question, the second brings it up and
    // the third takes it away, so the game is still there to start a board.
    std::ofstream(dir / "s.txt") << R"(wait 8
click Settings
expect-active GlobalPanel 1
click Bonus video
wait 1
expect-active GlobalPanel 1
key Escape
wait 0.1
expect-active GlobalPanel 0
expect-active QuitPanel 0
key Escape
wait 0.1
expect-active QuitPanel 1
key Escape
wait 0.1
expect-active QuitPanel 0
click Play Jewels
wait 0.5
dump )" << (dir / "dump.json").string()
                                 << "\n";
    // Runs the built game as a separate process. The fresh data folder and the fixed seed keep
    // earlier runs and chance out of the result.
    ProgramResult r = RunProgram(Match3Binary(), {"--script", (dir / "s.txt").string(), "--data-dir",
                                                  (dir / "data").string(), "--seed", "7"});
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(dir / "dump.json");
    nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(dump["scene"], "Match3") << "the game ran on after the back keys";
    // rfind with position 0 looks at the start of the path alone, so a result of 0 means the path
    // begins with the overlay's name.
    for (const auto& entry : dump["ui"])
        EXPECT_NE(entry["path"].get<std::string>().rfind("AdVideoOverlay", 0), 0u) << "the bonus video was pressed through the panel";
}

}  // namespace

namespace {

// Every corner of the object's rectangle lies at least `margin` inside the window's rectangle.
::testing::AssertionResult InsideWindow(GameObject& o, GameObject& window, float margin) {
    Vec2 bl, size, wbl, wsize;
    o.WorldRect(bl, size);
    window.WorldRect(wbl, wsize);
    // The margin applies to all four sides, and lying exactly on it passes: in a window from 0 to
    // 400 with margin 12, an object may run from 12 to 388.
    if (bl.x >= wbl.x + margin && bl.y >= wbl.y + margin && bl.x + size.x <= wbl.x + wsize.x - margin &&
        bl.y + size.y <= wbl.y + wsize.y - margin)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << o.name << " at (" << bl.x << ", " << bl.y << ") size (" << size.x << ", "
                                         << size.y << ") is within " << margin << " of its window's edge";
}

// The help's scroll area clears the frame's rounded corners (radius 28, border 4: a square corner
// needs 12 from both edges), the reward popup's Close keeps off the frame's edge, and the ads
// debug label stays on the screen.
TEST_F(Screens, PanelsKeepTheirContentOffTheFramesEdgeAndTheDebugLabelOnTheScreen) {
    Launch();
    GameObject* help = Find("HelpPanel");
    ASSERT_NE(help, nullptr);
    // The corner arc has its centre 28 in from both edges and an inner radius of 28 - 4 = 24. A
    // square corner 12 in is 16 from that centre each way, about 22.6 in a straight line, and so
    // clears the border; at 11 in it would be about 24.04 and touch it.
    EXPECT_TRUE(InsideWindow(*Find("HelpScroll"), *help->FindChild("Window"), 12.0f));
    GameObject* popup = Find("RewardPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(InsideWindow(*popup->FindDescendant("CloseButton"), *popup->FindChild("Window"), 24.0f));
    Vec2 bl, size;
    Find("AdDebugText")->WorldRect(bl, size);
    EXPECT_GE(bl.x, 10.0f);  // canvas units from the bottom left of the 540 x 960 canvas
    EXPECT_LE(bl.x + size.x, 540.0f - 10.0f);
    EXPECT_GT(bl.y, 56.0f) << "above the banner strip";
}

}  // namespace
