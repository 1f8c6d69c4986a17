/*
 * Checks how the banner component hands consent, initialisation and the banner request to the
 * mediation facade, and where the desktop facade then draws the banner. The order of the calls is
 * tested against a recording facade put in place of the real one; placement, stored consent and
 * the periodic retry are tested on the desktop facade itself. Preferences and scripted outcomes
 * have to be set before the frames run, because the component makes its first calls within the
 * first 0.1 s of the scene.
 */
#include <gtest/gtest.h>

#include "ads/ads_banner.hpp"
#include "tests/ads/ads_rig.hpp"
#include "tests/support/temp_dir.hpp"

namespace {
using AdsTest::Rig;

// A facade that writes down the calls it gets, in order, to check the order of the hand-over.
class RecordingFacade : public AdMediation {
public:
    std::vector<std::string> calls;
    // Set directly by a test to pretend that an earlier run left a consent; a recorded SetConsent
    // sets it as well.
    bool consentSet = false;
    void SetConsent(bool c) override {
        consentSet = true;
        calls.push_back(std::string("consent ") + (c ? "true" : "false"));
    }
    bool WasConsentSet() const override { return consentSet; }
    void Init() override { calls.push_back("init"); }
    // By number, as an adapter hands them to a phone SDK: position top 0, bottom 1; type banner 0,
    // smart 1, adaptive 2.
    void ShowBanner(BannerPosition p, BannerSize s) override {
        calls.push_back("banner " + std::to_string(static_cast<int>(p)) + " " + std::to_string(static_cast<int>(s)));
    }
    // Constant answers are enough here, since the tests with this facade stop at 0.1 s, long
    // before the first check at 7 s.
    bool IsBannerOnScreen() const override { return false; }
    bool IsRewardedVideoAvailable() const override { return false; }
    void ShowRewardedVideo(std::function<void(bool, const std::string&)>) override {}
};

void Lay(Rig& rig) {
    rig.Load([](GameObject& canvas) {
        canvas.engine().CreateObject("AdsBanner", &canvas).AddComponent<Match3::AdsBanner>();
    });
}

TEST(AdsBanner, HandsTheFlagOverAsConsentBeforeInitialisingOnlyWhenTheFacadeHasNone) {
    // Only a flag of exactly 1 becomes a consent of true: 0 and 2 both hand over false. Once the
    // facade holds a consent, the flag is not passed on at all, so the list starts with init.
    const struct {
        bool facadeHasConsent;
        int flag;
        std::vector<std::string> calls;
    } cases[] = {
        {false, 1, {"consent true", "init", "banner 1 1"}},
        {false, 0, {"consent false", "init", "banner 1 1"}},
        {false, 2, {"consent false", "init", "banner 1 1"}},
        {true, 1, {"init", "banner 1 1"}},
        {true, 0, {"init", "banner 1 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.facadeHasConsent) + "/" + std::to_string(c.flag));
        Rig rig;
        RecordingFacade facade;
        facade.consentSet = c.facadeHasConsent;
        // Registered before the scene is laid, so that the component finds this facade and not the
        // desktop one.
        rig.engine().Provide<AdMediation>(&facade);
        rig.prefs().SetInt("FLAG_INTEREST_BASED_ADS", c.flag);
        Lay(rig);
        rig.RunUntil(0.1);
        EXPECT_EQ(facade.calls, c.calls);
        // The facade is declared after the rig and so is destroyed first; withdrawing the pointer
        // keeps the engine from holding a dead facade while the rig shuts down.
        rig.engine().Provide<AdMediation>(nullptr);
    }
}

// The recorded text "banner 1 1" above, bottom and smart, relies on these values, so reordering
// either enumeration would change what an adapter is handed.
TEST(BannerEnumerations, KeepTheFacadesNumbers) {
    EXPECT_EQ(static_cast<int>(BannerPosition::Top), 0);
    EXPECT_EQ(static_cast<int>(BannerPosition::Bottom), 1);
    EXPECT_EQ(static_cast<int>(BannerSize::Banner), 0);
    EXPECT_EQ(static_cast<int>(BannerSize::Smart), 1);
    EXPECT_EQ(static_cast<int>(BannerSize::Adaptive), 2);
}

TEST(DesktopFacade, EachBannerTypeLandsAtTheEdgeItWasAskedFor) {
    const struct {
        BannerPosition position;
        BannerSize size;
        bool top;
        float width;  // 0: the canvas wide
        float height;
    } cases[] = {
        {BannerPosition::Top, BannerSize::Banner, true, 320, 50},
        {BannerPosition::Bottom, BannerSize::Banner, false, 320, 50},
        {BannerPosition::Bottom, BannerSize::Smart, false, 0, 56},
        {BannerPosition::Top, BannerSize::Adaptive, true, 0, 68},  // 540 / 8, rounded
        {BannerPosition::Bottom, BannerSize::Adaptive, false, 0, 68},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.position)) + "/" + std::to_string(static_cast<int>(c.size)));
        Rig rig;
        rig.Load([](GameObject&) {});
        rig.facade().Init();
        rig.facade().ShowBanner(c.position, c.size);
        // Long enough for the rig's load latency of 1 s.
        rig.RunUntil(1.2);
        ASSERT_TRUE(rig.facade().IsBannerOnScreen());
        Vec2 at, size;
        rig.engine().Find("AdBanner")->WorldRect(at, size);
        Vec2 canvas = rig.engine().canvasSize();
        EXPECT_EQ(size.x, c.width == 0 ? canvas.x : c.width);
        EXPECT_EQ(size.y, c.height);
        // The y axis points up from the lower edge, so a top banner starts one banner height below
        // the canvas height and a bottom one starts at 0.
        EXPECT_EQ(at.y, c.top ? canvas.y - c.height : 0.0f);
        // Centred: on a canvas 540 wide, a banner of 320 starts at 110; a full-width one starts at
        // 0.
        EXPECT_EQ(at.x, (canvas.x - size.x) / 2);
    }
}

TEST(AdsBanner, TheFacadeKeepsTheConsentOfTheFirstRunInTheDataFolder) {
    TempDir dir;
    {
        // The inner scope destroys the first rig before the second one opens the same file, so the
        // file alone carries the consent across.
        Rig first(AdsTest::Steady(), dir / "ad_mediation.json");
        first.prefs().SetInt("FLAG_INTEREST_BASED_ADS", 1);
        Lay(first);
        first.RunUntil(0.1);
        EXPECT_EQ(first.facade().consent(), std::optional<bool>(true));
    }
    Rig second(AdsTest::Steady(), dir / "ad_mediation.json");
    // The flag now says the opposite of the stored consent; a result that is still true can
    // therefore only come from the file.
    second.prefs().SetInt("FLAG_INTEREST_BASED_ADS", 0);
    EXPECT_TRUE(second.facade().WasConsentSet());
    Lay(second);
    second.RunUntil(0.1);
    EXPECT_EQ(second.facade().consent(), std::optional<bool>(true));
    EXPECT_TRUE(second.log.ContainsSubstring("the facade holds a consent already"));
}

TEST(AdsBanner, ChecksEverySevenSecondsAndAsksAgainOnlyWithoutABanner) {
    // No banner fills: every check asks again.
    Rig rig;
    AdOutcome none;
    none.fill = false;
    // One outcome for each of the requests at about 0, 7 and 14 s.
    for (int i = 0; i < 3; ++i) rig.facade().bannerOutcomes().Push(none);
    Lay(rig);
    const auto called = [&] { return AdsTest::CountLines(rig.log, "Retry to load Banner: CALLED NNNNNNNNNNNNNNNNNNNNNNNNNNNN"); };
    rig.RunUntil(6.9);
    EXPECT_EQ(called(), 0);
    EXPECT_EQ(rig.facade().bannerRequests(), 1);
    rig.RunUntil(7.1);
    EXPECT_EQ(called(), 1);
    rig.RunUntil(13.9);
    EXPECT_EQ(called(), 1);
    rig.RunUntil(14.1);
    EXPECT_EQ(called(), 2);
    // The request made at the start plus one for each of the two checks so far.
    EXPECT_EQ(rig.facade().bannerRequests(), 3);
    EXPECT_FALSE(rig.facade().IsBannerOnScreen());
    // The fourth request, at 21 s, fills (the scripted outcomes ran out): the check at 28 s sees it.
    rig.RunUntil(21.1);
    rig.RunUntil(28.1);
    EXPECT_TRUE(rig.facade().IsBannerOnScreen());
    EXPECT_EQ(AdsTest::CountLines(rig.log, "Retry to load Banner: BANNER ON SCREEN NNNNNNNNNNNNNNNNNNNNNNNNNNNN"), 1);
    EXPECT_EQ(rig.facade().bannerRequests(), 4);
    ASSERT_NE(rig.engine().Find("AdBanner"), nullptr);
    Vec2 at, size;
    rig.engine().Find("AdBanner")->WorldRect(at, size);
    EXPECT_EQ(at.y, 0.0f);  // at the bottom edge, the canvas wide
    EXPECT_EQ(size.x, rig.engine().canvasSize().x);
}

}  // namespace
