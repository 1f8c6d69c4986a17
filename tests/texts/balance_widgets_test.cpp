// The balance and taka formats and the widgets that show the account's numbers.
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"
#include "texts/balance_format.hpp"
#include "texts/taka.hpp"
#include "tests/support/engine_holder.hpp"
#include "texts/user_menu.hpp"

namespace {

using namespace Match3::PrefKeys;

// The notation follows the exponent after rounding. The float nearest to 1e-5 is slightly smaller,
// about 9.9999997e-06, but at seven digits it rounds to 1.000000e-05; exponent -5 is still fixed,
// so it prints with 11 decimals and is trimmed to 0.00001. 1e-6 has exponent -6 and goes to the E
// form.
TEST(BalanceFormat, SevenSignificantDigitsFixedFromOneHundredThousandthToBelowTenMillion) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},           {0.05f, "0.05"},          {0.15f, "0.15"},          {1251.0f, "1251"},
        {1251.05f, "1251.05"}, {1e7f, "1E+07"},          {1e-5f, "0.00001"},       {9999999.0f, "9999999"},
        {1e-6f, "1E-06"},      {123456789.0f, "1.234568E+08"}, {-2.5f, "-2.5"},    {1300.05f, "1300.05"},
        {1000.0f, "1000"},     {2.5e-5f, "0.000025"},    {1.5e20f, "1.5E+20"},
    };
    for (const Case& c : cases) EXPECT_EQ(Match3::BalanceText(c.value), c.text) << c.value;
    // Rounding to seven digits decides the notation: 9999999.5 shows as 1E+07.
    EXPECT_EQ(Match3::GeneralText(9999999.5, 7), "1E+07");
    EXPECT_EQ(Match3::TakaText(5.004), "5.004");
    // These twelve digits and three decimals use up the fifteen that TakaText shows. 1e15 has
    // exponent 15, which is no longer below the digit count, so it takes the E form.
    EXPECT_EQ(Match3::TakaText(123456789012.345), "123456789012.345");
    EXPECT_EQ(Match3::TakaText(1e15), "1E+15");
}

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        App::RuntimeConfig config;
        config.prefs = &prefs;
        engine.Make(config);
    }
    // Declared before the engine so that it outlives the runtime that holds a pointer to it.
    PreferenceStore prefs;
    EngineHolder engine;
};

// Worked through for a balance of 1251: 1251 * 20 / 5000 = 5.004. 1251.05 gives 5.0042 and shows
// the same three places, and 0.05 gives 0.0002, which rounds to 0.
TEST_F(WidgetTest, TakaIsTheBalanceAtTwentyPerFiveThousandRoundedHalfToEvenAtThreePlaces) {
    GameObject& o = engine->CreateObject("Taka");
    Text& label = o.AddComponent<Text>();
    auto& taka = o.AddComponent<Match3::Taka>();
    taka.TakaScoreText = &label;
    struct Case {
        float balance;
        const char* text;
    } cases[] = {{0.0f, "0"}, {5000.0f, "20"}, {10000.0f, "40"}, {1251.0f, "5.004"},
                 {1251.05f, "5.004"}, {125.0f, "0.5"}, {0.05f, "0"}};
    for (const Case& c : cases) {
        prefs.SetFloat(kDiamondPoint, c.balance);
        engine->Step(1.0 / 60);  // follows every change within a frame
        EXPECT_EQ(label.text, c.text) << c.balance;
    }
    // Exact halves go to the even neighbour: 62.5 thousandths down, 187.5 up.
    taka.BDTValue = 1;
    // At a rate of one to one only the rounding is left to test. Both inputs are exact binary
    // fractions, so they are true halves and not values slightly to one side.
    taka.calculatedPoint = 1;
    EXPECT_EQ(taka.TakaValue(0.0625f), 0.062);
    EXPECT_EQ(taka.TakaValue(0.1875f), 0.188);
}

// The preferences are set before the component is added and no frame is run before the check, so
// the component has to decide as it is added. Each case gets a fresh object, untouched by the case
// before.
TEST_F(WidgetTest, UserMenuShowsOnlyForASignedInPlayerWhoCollects) {
    struct Case {
        int loggedIn, collect;
        bool shown;
    } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        prefs.SetInt(kLoggedIn, c.loggedIn);
        prefs.SetInt(kCollectChocoBean, c.collect);
        GameObject& o = engine->CreateObject("UserMenu");
        o.AddComponent<Match3::UserMenu>();
        EXPECT_EQ(o.activeSelf(), c.shown) << c.loggedIn << c.collect;
    }
}

TEST_F(WidgetTest, ASignedInPlayerBackOnTheBoardSeesBalanceTakaHeartsAndTheUserMenuAtOnce) {
    prefs.SetInt(kGlobalSettingsFinished, 1);
    prefs.SetInt(kLoggedIn, 1);
    prefs.SetInt(kCollectChocoBean, 1);
    prefs.SetFloat(kDiamondPoint, 1251.05f);
    prefs.SetInt(kFreeHeartCount, 12);
    Scenes::RegisterAll(*engine);
    // The board is loaded twice with Home in between, so the checks below see a return to the
    // board and not just a first load.
    for (const char* scene : {"Match3", "Home", "Match3"}) {
        engine->LoadScene(scene);
        engine->Step(1.0 / 60);
    }
    // Looks the label up by name on each call, so after another scene load it reads the new
    // scene's label and not one from before.
    auto text = [&](const char* name) { return engine->Find(name)->GetComponent<Text>()->text; };
    EXPECT_EQ(text("DiamondPointText"), "1251.05");
    EXPECT_EQ(text("TakaScoreText"), "5.004");
    EXPECT_EQ(text("HeartScoreText"), "12");
    // The button counts as visible only if its parents are active too; for the login panel its own
    // flag being off is enough.
    EXPECT_TRUE(engine->Find("UserMenuButton")->activeInHierarchy());
    EXPECT_FALSE(engine->Find("LoginPanel")->activeSelf());

    // A player who never signed in and collects nothing: no menu, a balance of 0. (A collector
    // sees the menu button whether signed in or not: the settings screen shows it every frame.)
    prefs.SetInt(kLoggedIn, 0);
    prefs.SetInt(kCollectChocoBean, 0);
    // Removed and not set to 0, so the check covers a player with no stored balance.
    prefs.DeleteKey(kDiamondPoint);
    engine->LoadScene("Match3");
    engine->Step(1.0 / 60);
    EXPECT_FALSE(engine->Find("UserMenuButton")->activeInHierarchy());
    EXPECT_EQ(text("DiamondPointText"), "0");
}

}  // namespace
