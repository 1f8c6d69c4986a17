/*
 * Runs the rewarded-ad component against a scripted ad SDK and checks when it loads, when it shows
 * and what a showing adds to the stored heart count. Lay builds the canvas, UntilLoaded runs past
 * the first load, and Watch shows an ad and waits for its effects, so tests that watch an ad call
 * them in that order. Outcomes and flags go into the rig before the load or showing that uses
 * them. SDK events reach the component a frame after they are raised, so the times run to carry
 * small margins. The debug label and the log serve as evidence of what happened.
 */
#include <gtest/gtest.h>

#include <optional>

#include "ads/ad_mob_con.hpp"
#include "tests/ads/ads_rig.hpp"

namespace {
using AdsTest::Rig;

// Pointers into the scene, owned by the rig's engine, so a Board must not be used after its Rig is
// gone.
struct Board {
    Match3::AdMobCon* con = nullptr;
    Text* hearts = nullptr;
    Text* trace = nullptr;
    GameObject* message = nullptr;
};

// The callback writes into the local `b`, which is returned by value, so the scene has to be built
// before Load returns. The component's references are filled in the same callback that creates it.
Board Lay(Rig& rig, bool testAd = false) {
    Board b;
    rig.Load([&b, testAd](GameObject& canvas) {
        b.hearts = &AdsTest::MakeText(canvas, "HeartScoreText");
        b.trace = &AdsTest::MakeText(canvas, "AdDebugText");
        b.message = &AdsTest::MakePanel(canvas, "Message");
        auto& con = canvas.engine().CreateObject("FreeHearts", &canvas).AddComponent<Match3::AdMobCon>();
        con.testAd = testAd;
        con.liveAndroidRewardedAdUnitId = "live-rewarded-unit";
        con.heartScoreText = b.hearts;
        con.debugText = b.trace;
        con.messageUI = b.message->ref();
        b.con = &con;
    });
    return b;
}

// The label gathers one marker after another, so tests look for a marker inside the text instead
// of comparing all of it.
bool Has(const Text* t, const std::string& marker) { return t->text.find(marker) != std::string::npos; }

// Runs until the current ad has loaded (the first load starts 2 s after the scene starts).
void UntilLoaded(Rig& rig, Board& b) {
    // 3.2 s is the 2 s timer, the 1 s load and a margin. The max keeps the target from lying
    // behind the current scene time.
    rig.RunUntil(std::max(rig.SceneTime(), 3.2));
    ASSERT_TRUE(Has(b.trace, "#HandleRewardedAdLoaded#"));
}

// Shows the ad and runs until the showing has closed and its effects are in.
void Watch(Rig& rig, Board& b) {
    b.con->ShowRewardedAd();
    rig.RunUntil(rig.SceneTime() + 3.2);  // the 3 s video, then two frames of hand-over
}

TEST(AdMobCon, WorkerEventsReachTheComponentAtTheNextFrame) {
    Rig rig;
    Board b = Lay(rig);
    rig.RunUntil(2.1);
    ASSERT_EQ(rig.sdk().loads().size(), 1u);
    // The rig's SDK answers a load after 1 s, so this is the moment the loaded event falls due.
    // The loop stops on the first frame at or past it.
    double due = rig.sdk().loads()[0].time + 1.0;
    while (!(rig.engine().time().time >= due)) rig.engine().Step(1.0 / 60.0);
    // This frame's "ads" phase raised the loaded event on the worker; the component sees it only
    // once the next frame drains the executor.
    EXPECT_FALSE(Has(b.trace, "#HandleRewardedAdLoaded#"));
    rig.engine().Step(1.0 / 60.0);
    EXPECT_TRUE(Has(b.trace, "#HandleRewardedAdLoaded#"));
}

TEST(AdMobCon, NpaExtraFollowsTheFlagReadAtEachLoad) {
    // Only a stored 1 turns "npa" to "0"; an absent flag, 0 and an unexpected 2 all count as no
    // consent to interest-based ads.
    const struct {
        std::optional<int> flag;
        const char* npa;
    } cases[] = {{std::nullopt, "1"}, {0, "1"}, {1, "0"}, {2, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag ? std::to_string(*c.flag) : "absent");
        Rig rig;
        if (c.flag) rig.prefs().SetInt("FLAG_INTEREST_BASED_ADS", *c.flag);
        Lay(rig);
        rig.RunUntil(2.1);
        ASSERT_EQ(rig.sdk().loads().size(), 1u);
        EXPECT_EQ(rig.sdk().loads()[0].request.Extra("npa"), c.npa);
        EXPECT_EQ(rig.sdk().loads()[0].request.extras().size(), 1u);
        EXPECT_FALSE(rig.sdk().loads()[0].request.tagForChildDirectedTreatment());
    }
    // A change of the flag counts from the next load on (here the one after a showing).
    Rig rig;
    rig.prefs().SetInt("FLAG_INTEREST_BASED_ADS", 1);
    Board b = Lay(rig);
    UntilLoaded(rig, b);
    // The ad already loaded keeps the "0" it was requested with. The next request is made when the
    // showing closes, and reads the flag again.
    rig.prefs().SetInt("FLAG_INTEREST_BASED_ADS", 0);
    Watch(rig, b);
    ASSERT_EQ(rig.sdk().loads().size(), 2u);
    EXPECT_EQ(rig.sdk().loads()[0].request.Extra("npa"), "0");
    EXPECT_EQ(rig.sdk().loads()[1].request.Extra("npa"), "1");
}

TEST(AdMobCon, TestAndLiveModesPickTheirUnitIdLineAndLabel) {
    const struct {
        bool testAd;
        const char* unit;
        const char* env;
    } cases[] = {{true, "ca-app-pub-3940256099942544/5224354917", "TEST"}, {false, "live-rewarded-unit", "LIVE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        Rig rig;
        Board b = Lay(rig, c.testAd);
        EXPECT_TRUE(rig.log.Contains("Manager on Top - AdMobCon", LogLevel::Info));
        // In live mode the label is hidden but its text is still written, which is why the other
        // tests can read markers with testAd false.
        EXPECT_EQ(b.trace->gameObject().activeSelf(), c.testAd);
        rig.RunUntil(2.1);
        ASSERT_EQ(rig.sdk().loads().size(), 1u);
        EXPECT_EQ(rig.sdk().loads()[0].adUnitId, c.unit);
        EXPECT_TRUE(rig.log.Contains(std::string("adUnitId: ") + c.unit + ", Type: R, ENV: " + c.env, LogLevel::Info));
        EXPECT_EQ(b.con->GetAdUnitId("B"), "unused");
    }
}

TEST(AdMobCon, ARewardedShowingAddsTheHeartValueWhateverAmountTheSdkReported) {
    Rig rig;
    AdOutcome served;
    served.network = "Admob";
    served.rewardType = "gems";
    // The amount differs from the component's own value on purpose: the count goes from 25 to 35,
    // so 10 is added and the 7.5 only reaches the log.
    served.rewardAmount = 7.5;
    rig.sdk().outcomes().Push(served);
    rig.prefs().SetInt("MATCH3_FREE_HEART_COUNT", 25);
    Board b = Lay(rig);
    UntilLoaded(rig, b);
    Watch(rig, b);
    EXPECT_EQ(rig.prefs().GetInt("MATCH3_FREE_HEART_COUNT"), 35);
    EXPECT_EQ(b.hearts->text, "35");
    EXPECT_TRUE(rig.log.Contains("HandleRewardedAdRewarded event received for 7.5 gems", LogLevel::Info));
    EXPECT_TRUE(rig.log.Contains("previus freeHeartCount: 25", LogLevel::Info));
    // Each marker has a space on both sides, so neighbours stand two spaces apart. The load begun
    // by the close adds no marker yet, as its 1 s answer falls after Watch ends.
    EXPECT_EQ(b.trace->text, " #TriggerAdLoadig#  #HandleRewardedAdLoaded#  #HandleRewardedAdOpening# "
                             " #HandleRewardedAdClosed#  #rewarded Flag: False# ");
    // The close started the next load at once.
    EXPECT_EQ(rig.sdk().loads().size(), 2u);
}

TEST(AdMobCon, TwoRewardedShowingsAddTwiceAndASkippedOneAddsNothing) {
    Rig rig;
    AdOutcome watched, skipped;
    // Leaving after 1 s of the 3 s video earns no reward. The counts run 10, 20, 30 and then stay
    // at 30.
    skipped.watchSeconds = 1.0;
    for (const AdOutcome& o : {watched, watched, skipped}) rig.sdk().outcomes().Push(o);
    rig.prefs().SetInt("MATCH3_FREE_HEART_COUNT", 10);
    Board b = Lay(rig);
    UntilLoaded(rig, b);
    Watch(rig, b);
    rig.RunUntil(rig.SceneTime() + 1.1);  // the next ad loads
    Watch(rig, b);
    EXPECT_EQ(rig.prefs().GetInt("MATCH3_FREE_HEART_COUNT"), 30);
    rig.RunUntil(rig.SceneTime() + 1.1);
    Watch(rig, b);
    EXPECT_EQ(rig.prefs().GetInt("MATCH3_FREE_HEART_COUNT"), 30);
    EXPECT_EQ(b.hearts->text, "30");
    EXPECT_EQ(AdsTest::CountLines(rig.log, "HandleRewardedAdRewarded event received"), 2);
    // One first load and one after each of the three showings, the skipped one included.
    EXPECT_EQ(rig.sdk().loads().size(), 4u);
}

TEST(AdMobCon, APressBeforeTheFirstLoadShowsTheMessageAndTheLoadWaitsForTheSdksInitialisation) {
    Rig rig;
    Board b = Lay(rig);
    rig.RunUntil(0.2);
    EXPECT_EQ(rig.sdk().initializeCalls(), 1);
    // This early press also asks for an ad, so the load starts as soon as the SDK is initialised
    // instead of at the 2 s timer.
    b.con->ShowRewardedAd();
    EXPECT_TRUE(b.message->activeSelf());
    EXPECT_EQ(rig.sdk().showCalls(), 0);
    EXPECT_TRUE(Has(b.trace, " #ShowRewardedAd:Rewarded ad is not ready yet# "));
    EXPECT_TRUE(rig.sdk().loads().empty()) << "the SDK has not called back yet";
    rig.RunUntil(0.5 + 3.5 / 60);  // initialised 0.5 s after the first frame; the load follows on the main loop
    EXPECT_EQ(rig.sdk().loads().size(), 1u);
    // The message stays for 2 s after the press at 0.2 s, so the two checks stand on either side
    // of 2.2 s.
    rig.RunUntil(2.15);
    EXPECT_TRUE(b.message->activeSelf());
    rig.RunUntil(2.25);
    EXPECT_FALSE(b.message->activeSelf());
    // The timer's TriggerAdLoadig found the ad object and did nothing.
    EXPECT_EQ(rig.sdk().loads().size(), 1u);
    EXPECT_FALSE(Has(b.trace, "#TriggerAdLoadig#"));
    rig.RunUntil(2.5);
    EXPECT_TRUE(Has(b.trace, "#HandleRewardedAdLoaded#"));
    EXPECT_FALSE(Has(b.trace, "#HandleRewardedAdFailedToLoad#"));
}

TEST(AdMobCon, TheFirstLoadWaitsForTheSdksInitialisationWhenItTakesLongerThanTheTimer) {
    AdBehaviour slow = AdsTest::Steady();
    // Longer than the 2 s timer, so at 2.9 s the timer has fired and still no load may have been
    // made.
    slow.initLatencySeconds = 3.0;
    Rig rig(slow);
    Board b = Lay(rig);
    rig.RunUntil(2.9);
    EXPECT_EQ(rig.sdk().initializeCalls(), 1);
    EXPECT_TRUE(rig.sdk().pauseOnBackground());
    EXPECT_EQ(rig.sdk().requestConfiguration().tagForChildDirectedTreatment,
              MobileAds::TagForChildDirectedTreatment::Unspecified);
    EXPECT_TRUE(rig.sdk().loads().empty());
    EXPECT_FALSE(b.con->HasAd());
    rig.RunUntil(3.0 + 3.5 / 60);
    ASSERT_EQ(rig.sdk().loads().size(), 1u);
    rig.RunUntil(4.2);
    EXPECT_TRUE(Has(b.trace, "#HandleRewardedAdLoaded#"));
    EXPECT_EQ(AdsTest::CountLines(rig.log, "HandleRewardedAdFailedToLoad"), 0);
}

TEST(AdMobCon, APressWhileLoadingSaysTheVideoIsNotReadyAndAPressOnceLoadedShowsIt) {
    Rig rig;
    Board b = Lay(rig);
    rig.RunUntil(2.5);  // loading since 2 s, ready at 3 s
    std::size_t loads = rig.sdk().loads().size();
    b.con->ShowRewardedAd();
    rig.RunUntil(2.6);
    EXPECT_EQ(rig.sdk().showCalls(), 0) << "the SDK would refuse it without a word";
    EXPECT_TRUE(b.message->activeSelf()) << "the player is told";
    EXPECT_TRUE(Has(b.trace, " #ShowRewardedAd:Rewarded ad is not ready yet# "));
    EXPECT_EQ(rig.sdk().loads().size(), loads) << "the load under way goes on";
    EXPECT_FALSE(b.con->IsReady());
    // By now the message from the press at 2.5 s has passed its 2 s and the ad has been ready
    // since about 3 s.
    rig.RunUntil(4.7);
    EXPECT_FALSE(b.message->activeSelf());
    EXPECT_TRUE(b.con->IsReady());
    b.con->ShowRewardedAd();
    rig.RunUntil(4.8);
    EXPECT_EQ(rig.sdk().showCalls(), 1);
}

TEST(AdMobCon, OfflineEachFailedLoadWaitsTwiceAsLongUpToTheCapAndTheLabelStaysShort) {
    AdBehaviour offline = AdsTest::Steady();
    offline.offline = true;
    Rig rig(offline);
    Board b = Lay(rig, true);
    rig.RunUntil(300);
    const auto& loads = rig.sdk().loads();
    ASSERT_GE(loads.size(), 8u);
    // Each gap is the 1 s answer plus a back-off of 2, 4, 8, ... seconds, never over 64.
    for (std::size_t i = 1; i < loads.size(); ++i) {
        double wait = loads[i].time - loads[i - 1].time - 1.0;
        // The shift doubles the wait: load 1 gives 2, load 6 gives 64, and load 7 would give 128
        // but is capped at 64. With the 1 s answers, about nine loads fit into 300 s.
        double expected = std::min(64.0, 2.0 * (1 << (i - 1)));
        EXPECT_NEAR(wait, expected, 0.05) << "load " << i;
    }
    EXPECT_LE(loads.size(), 10u);  // an immediate retry would make one request a second
    // A load begun within the last second has no answer yet, so it is taken off the expected
    // number of failure lines.
    EXPECT_EQ(AdsTest::CountLines(rig.log, "HandleRewardedAdFailedToLoad event received with message: Network error"),
              static_cast<int>(loads.size()) - (rig.SceneTime() < loads.back().time + 1.0 ? 1 : 0));
    // The label holds the latest markers only.
    std::size_t markers = 0;
    // A hash followed by a space occurs only at a marker's end, so each marker is counted once.
    for (std::size_t at = 0; (at = b.trace->text.find("# ", at)) != std::string::npos; at += 2) ++markers;
    EXPECT_LE(static_cast<int>(markers), b.con->debugMarkerLimit);
    EXPECT_TRUE(b.trace->text.ends_with(" #HandleRewardedAdFailedToLoad# "));
}

}  // namespace
