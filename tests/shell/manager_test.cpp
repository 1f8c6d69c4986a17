/*
 * Checks what a Manager does when its scene loads: it fills in default preferences block by block,
 * each behind a guard key, and shows a prefilled login panel unless the player is logged in.
 * Launch builds the scene and returns pointers to its parts. The preferences must be set up before
 * Launch, because the results are read straight after it without stepping a frame. The last test
 * calls RandomString directly to check the symbols it uses.
 */
#include <gtest/gtest.h>
#include "app/runtime.hpp"

#include <functional>
#include <set>

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/manager.hpp"
#include "shell/pref_keys.hpp"

namespace {
using namespace Match3::PrefKeys;

// Points into the scene loaded by the Launch that returned it; a second Launch returns a new
// Board, and the tests then use that one.
struct Board {
    Match3::Manager* manager;
    GameObject* panel;
    InputField* user;
    InputField* pass;
};

// The login panel (hidden, as the scene lays it out) and the Manager wired to it.
Board Launch(Engine& engine) {
    // The registered loader keeps a reference to this local, so "S" should be loaded only from
    // here, while b is alive. Launch registers it anew each time before loading.
    Board b{};
    engine.RegisterScene("S", [&b](Engine& e) {
        GameObject& canvas = Scenes::MakeCanvas(e, "Canvas");
        Image& panel = Scenes::MakePanel(canvas, "LoginPanel", {}, {400, 300}, Color::White());
        b.panel = &panel.gameObject();
        b.user = &Scenes::MakeInputField(panel.gameObject(), "User", {0, 50}, {300, 60}, "");
        b.pass = &Scenes::MakeInputField(panel.gameObject(), "Pass", {0, -50}, {300, 60}, "", true);
        // Hidden before the Manager exists, so a panel found active after the load was shown by
        // the Manager.
        panel.gameObject().SetActive(false);
        auto& m = e.CreateObject("Manager", &canvas).AddComponent<Match3::Manager>();
        m.loginUI = panel.gameObject().ref();
        m.username = b.user;
        m.password = b.pass;
        b.manager = &m;
    });
    engine.LoadScene("S");
    return b;
}

// The alphabet has 32 symbols: 23 capitals, without I, O and Z, and the digits 1 to 9, without 0.
// An empty string passes too, so callers check the length separately.
bool FromAlphabet(const std::string& s) {
    return s.find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXY123456789") == std::string::npos;
}

TEST(Bootstrap, FreshInstallationGetsEveryDefaultAndThePrefilledLoginPanel) {
    // Declared before the Runtime, so it is destroyed after it; the config carries its address.
    // The other tests keep the same order.
    PreferenceStore prefs;
    App::RuntimeConfig config;
    config.prefs = &prefs;
    App::Runtime runtime(config);
    Engine& engine = runtime.engine();
    Board b = Launch(engine);
    // These eight keys cover the on/off settings, the difficulty and the three guards themselves,
    // all of which end at 1 on a fresh store.
    for (const char* key : {kSound, kMusic, kInterestBasedAds, kCollectChocoBean, kGlobalSettingsFinished,
                            kMatch3SettingsFinished, kInitialScoringFinished, kDifficulty})
        EXPECT_EQ(prefs.GetInt(key), 1) << key;
    EXPECT_EQ(prefs.GetInt(kFreeHeartCount), 10);
    EXPECT_TRUE(b.panel->activeSelf());
    EXPECT_EQ(b.user->text().size(), 8u);
    EXPECT_EQ(b.pass->text().size(), 8u);
    EXPECT_TRUE(FromAlphabet(b.user->text()) && FromAlphabet(b.pass->text()));
    // Two even draws of 8 from 32 symbols match about once in 32^8, roughly 10^12, so equal fields
    // mean that one string was used twice.
    EXPECT_NE(b.user->text(), b.pass->text());
    EXPECT_FALSE(prefs.HasKey(kLoggedIn)) << "the bootstrap writes only its own keys";

    // A second launch, still signed out, keeps the player's changes and offers new credentials.
    std::string firstUser = b.user->text();
    prefs.SetInt(kMusic, 0);
    prefs.SetInt(kDifficulty, 3);
    prefs.SetInt(kFreeHeartCount, 25);
    // Same store and same Runtime, but the guards now hold 1, so the defaults are skipped and the
    // values 0, 3 and 25 survive. The credentials have no such guard and are drawn again.
    Board again = Launch(engine);
    EXPECT_EQ(prefs.GetInt(kMusic), 0);
    EXPECT_EQ(prefs.GetInt(kDifficulty), 3);
    EXPECT_EQ(prefs.GetInt(kFreeHeartCount), 25);
    EXPECT_TRUE(again.panel->activeSelf());
    EXPECT_NE(again.user->text(), firstUser);
}

// Each case prepares a store, launches once and inspects the result. The store and the Runtime are
// new for each case, so a guard written by one cannot affect the next.
TEST(Bootstrap, GuardsLoginAndTheFreeHeartsRule) {
    struct Case {
        const char* name;
        std::function<void(PreferenceStore&)> before;
        std::function<void(const PreferenceStore&, const Board&)> check;
    };
    const Case cases[] = {
        {"logged in with 1 leaves the panel hidden", [](PreferenceStore& p) { p.SetInt(kLoggedIn, 1); },
         [](const PreferenceStore&, const Board& b) {
             EXPECT_FALSE(b.panel->activeSelf());
             // The credentials are filled in only along with showing the panel, so the field is
             // still empty here.
             EXPECT_EQ(b.user->text(), "");
         }},
        {"any non-zero logged-in value counts", [](PreferenceStore& p) { p.SetInt(kLoggedIn, 2); },
         [](const PreferenceStore&, const Board& b) { EXPECT_FALSE(b.panel->activeSelf()); }},
        {"a balance of 0.05 gives no hearts", [](PreferenceStore& p) { p.SetFloat(kDiamondPoint, 0.05f); },
         [](const PreferenceStore& p, const Board&) {
             // HasKey proves that the hearts were never written, which a count of 0 would not
             // show. The guard still becomes 1, so the scoring block counts as done even when it
             // gives nothing.
             EXPECT_FALSE(p.HasKey(kFreeHeartCount));
             EXPECT_EQ(p.GetInt(kInitialScoringFinished), 1);
         }},
        {"a balance of 1251 gives no hearts", [](PreferenceStore& p) { p.SetFloat(kDiamondPoint, 1251.0f); },
         [](const PreferenceStore& p, const Board&) { EXPECT_EQ(p.GetInt(kFreeHeartCount), 0); }},
        {"hearts are set to 10, not added", [](PreferenceStore& p) { p.SetInt(kFreeHeartCount, 3); },
         [](const PreferenceStore& p, const Board&) { EXPECT_EQ(p.GetInt(kFreeHeartCount), 10); }},
        {"a guard holding 2 counts as done",
         [](PreferenceStore& p) {
             p.SetInt(kGlobalSettingsFinished, 2);
             p.SetInt(kMatch3SettingsFinished, 2);
             p.SetInt(kInitialScoringFinished, 2);
         },
         [](const PreferenceStore& p, const Board&) {
             EXPECT_FALSE(p.HasKey(kSound));
             EXPECT_FALSE(p.HasKey(kDifficulty));
             EXPECT_FALSE(p.HasKey(kFreeHeartCount));
             // The guard keeps its 2, so a finished block does not rewrite its own guard either.
             EXPECT_EQ(p.GetInt(kGlobalSettingsFinished), 2);
         }},
        {"each block has its own guard",
         [](PreferenceStore& p) {
             p.SetInt(kGlobalSettingsFinished, 1);
             p.SetInt(kSound, 0);
         },
         [](const PreferenceStore& p, const Board&) {
             // Only the global block is guarded, so the sound stays at 0 while the other two
             // blocks still run and give difficulty 1 and 10 hearts.
             EXPECT_EQ(p.GetInt(kSound), 0);
             EXPECT_EQ(p.GetInt(kDifficulty), 1);
             EXPECT_EQ(p.GetInt(kFreeHeartCount), 10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreferenceStore prefs;
        c.before(prefs);
        App::RuntimeConfig config;
        config.prefs = &prefs;
        App::Runtime runtime(config);
        Engine& engine = runtime.engine();
        Board b = Launch(engine);
        c.check(prefs, b);
    }
}

// 400 strings of 8 make 3200 draws, about 100 for each of the 32 symbols if drawn evenly, so a
// symbol that never turns up points to an error in the range, not to bad luck.
TEST(Bootstrap, RandomStringUsesOnlyTheAlphabet) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    auto& m = engine.CreateObject("M").AddComponent<Match3::Manager>();
    // Length zero must give an empty string.
    EXPECT_EQ(m.RandomString(0), "");
    std::set<char> seen;
    for (int i = 0; i < 400; ++i) {
        std::string s = m.RandomString(8);
        ASSERT_EQ(s.size(), 8u);
        ASSERT_TRUE(FromAlphabet(s)) << s;
        seen.insert(s.begin(), s.end());
    }
    EXPECT_EQ(seen.size(), 32u) << "every symbol of the alphabet turns up";
}

}  // namespace
