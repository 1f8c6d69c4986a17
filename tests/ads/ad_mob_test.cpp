/*
 * Drives the rewarded-ad component through whole scenes: a button press asks for an ad, the
 * desktop SDK answers after the rig's latencies, and the component then raises its completion
 * event or loads again. A test scripts any unusual outcomes first, lays the scene, then steps game
 * time to moments chosen just before or just after an expected answer. Results are read back from
 * the button, the completion counter, the SDK's records and the captured log.
 */
#include <gtest/gtest.h>

#include "ads/ad_mob.hpp"
#include "tests/ads/ads_rig.hpp"

namespace {
using AdsTest::Rig;

struct Screen {
    AdMob* admob = nullptr;
    Button* button = nullptr;
    int completions = 0;
};

// The completion callback holds s by reference, so the Screen has to stay in scope for as long as
// the test steps frames.
void Lay(Rig& rig, Screen& s) {
    rig.Load([&s](GameObject& canvas) {
        s.button = &AdsTest::MakeButton(canvas, "BonusVideoButton");
        auto& a = canvas.engine().CreateObject("AdMob", &canvas).AddComponent<AdMob>();
        a.rewardedAdVideoButton = s.button;
        a.CompleteReawrdEvent.push_back([&s] { ++s.completions; });
        s.button->AddListener([&a] { a.ShowRewardedAd(); });
        s.admob = &a;
    });
}

TEST(AdMob, TheButtonWaitsForTheFirstLoadWhichWaitsForInitialisation) {
    Rig rig;
    Screen s;
    Lay(rig, s);
    rig.RunUntil(0.1);
    EXPECT_FALSE(s.button->interactable);
    EXPECT_TRUE(rig.sdk().pauseOnBackground());
    EXPECT_EQ(rig.sdk().requestConfiguration().tagForChildDirectedTreatment,
              MobileAds::TagForChildDirectedTreatment::Unspecified);
    EXPECT_EQ(rig.sdk().initializeCalls(), 1);
    EXPECT_TRUE(rig.sdk().loads().empty()) << "nothing loads before the SDK has called back";
    s.button->Click();  // not interactable: nothing happens
    EXPECT_EQ(rig.sdk().showCalls(), 0);
    rig.RunUntil(0.5 + 3.5 / 60);  // initialised 0.5 s after the first frame; the load runs at the next frame
    ASSERT_EQ(rig.sdk().loads().size(), 1u);
    EXPECT_EQ(rig.sdk().loads()[0].adUnitId, "ca-app-pub-3940256099942544/5224354917AA");
    EXPECT_TRUE(rig.log.Contains("adUnitId: ca-app-pub-3940256099942544/5224354917AA, Type: R, ENV: LIVE", LogLevel::Info));
    EXPECT_FALSE(s.button->interactable);
    rig.RunUntil(1.6);
    EXPECT_TRUE(s.button->interactable);
    EXPECT_EQ(AdsTest::CountLines(rig.log, "HandleRewardedAdFailedToLoad"), 0);
}

TEST(AdMob, RaisesTheCompletionEventOncePerRewardedShowingAndNeverForASkippedOne) {
    Rig rig;
    AdOutcome watched, skipped;
    skipped.watchSeconds = 1.0;
    // Outcomes are used up in order: the first showing is watched, the second is skipped after 1
    // of its 3 s, the third is watched. The press that is refused in between takes none of them.
    for (const AdOutcome& o : {watched, skipped, watched}) rig.sdk().outcomes().Push(o);
    Screen s;
    Lay(rig, s);
    rig.RunUntil(1.6);
    s.button->Click();
    rig.RunUntil(4.8);
    EXPECT_EQ(s.completions, 1);
    // The next ad is loading and the button stays interactable: a press now is refused by the SDK.
    EXPECT_TRUE(s.button->interactable);
    s.button->Click();
    rig.RunUntil(4.9);
    EXPECT_TRUE(rig.log.ContainsSubstring("HandleRewardedAdFailedToShow event received with message: The ad has not finished loading"));
    // The load begun when the first video closed, near 4.6 s, takes 1 s, so by 6.0 s a press is
    // accepted again.
    rig.RunUntil(6.0);
    s.button->Click();  // skipped after 1 s
    rig.RunUntil(7.2);
    EXPECT_EQ(s.completions, 1);
    rig.RunUntil(8.5);
    s.button->Click();
    rig.RunUntil(11.7);
    EXPECT_EQ(s.completions, 2);
    EXPECT_EQ(AdsTest::CountLines(rig.log, "Completes Reward on HandleRewardedAdClosed"), 2);
}

TEST(AdMob, AFailedLoadIsRetriedAfterABackOffAndTheButtonComesOn) {
    Rig rig;
    AdOutcome none;
    none.fill = false;
    none.error = "No fill";
    rig.sdk().outcomes().Push(none);
    rig.sdk().outcomes().Push(none);
    Screen s;
    Lay(rig, s);
    // Loads of 1 s with waits of 2 s and 4 s between them start near 0.5, 3.5 and 8.5 s, so the
    // fill comes near 9.5 s, well inside the 30 s.
    rig.RunUntil(30);
    EXPECT_TRUE(rig.log.Contains("HandleRewardedAdFailedToLoad event received with message: No fill", LogLevel::Info));
    EXPECT_EQ(rig.sdk().loads().size(), 3u) << "two failures, each tried again, then a fill";
    EXPECT_TRUE(rig.log.Contains("AdMob: next load in 2 s", LogLevel::Info));
    EXPECT_TRUE(rig.log.Contains("AdMob: next load in 4 s", LogLevel::Info));
    EXPECT_TRUE(s.button->interactable) << "the button comes back with the retried load";
}

}  // namespace
