/*
 * Exercises the desktop ad SDK directly, without the game component on top. Probes subscribe to an
 * ad's events and note each one twice: once on the thread that raises it, and again when the main
 * loop runs the action posted from there. Comparing the two lists shows both the order of events
 * and the frame of delay between the SDK's worker and the game. Frames have to be stepped for
 * anything to arrive, and an ad can load only after the initialisation callback has run.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ads/desktop_mobile_ads.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "tests/ads/ads_rig.hpp"

namespace {
using AdsTest::Rig;
using namespace MobileAds;

// What a probe saw: the event names in order and the thread each was raised on.
struct Seen {
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    std::vector<std::string> applied;  // the same, once handed to the main loop
};

// Subscribes one recorder per event. The handlers and the posted actions keep seen by reference,
// so it must stay alive while frames are stepped.
void Probe(RewardedAd& ad, MobileAdsSdk& sdk, Seen& seen) {
    auto on = [&sdk, &seen](const char* name) {
        // The generic second parameter lets the same recorder fit events whose argument types
        // differ, such as the error events and the plain ones.
        return [&sdk, &seen, name](RewardedAd&, const auto&) {
            seen.events.push_back(name);
            seen.threads.push_back(std::this_thread::get_id());
            sdk.RunOnMainThread([&seen, name] { seen.applied.push_back(name); });
        };
    };
    ad.OnAdLoaded.Subscribe(on("loaded"));
    ad.OnAdFailedToLoad.Subscribe(on("failed to load"));
    ad.OnAdOpening.Subscribe(on("opening"));
    ad.OnAdFailedToShow.Subscribe(on("failed to show"));
    ad.OnUserEarnedReward.Subscribe(on("earned reward"));
    ad.OnAdClosed.Subscribe(on("closed"));
}

// Initialises the SDK and runs until its callback is due.
void Initialised(Rig& rig) {
    rig.sdk().Initialize([](const InitializationStatus&) {});
    rig.RunUntil(rig.SceneTime() + 0.55);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(rig.sdk().initialized());
}

TEST(DesktopSdk, ALoadBeforeInitialisationHasCalledBackFailsWithItsEvent) {
    Rig rig;
    rig.Load([](GameObject&) {});
    std::vector<std::string> failures;
    auto early = rig.sdk().CreateRewardedAd("unit");
    early->OnAdFailedToLoad.Subscribe([&failures](RewardedAd&, const AdErrorEventArgs& e) { failures.push_back(e.message); });
    Seen seen;
    Probe(*early, rig.sdk(), seen);
    early->LoadAd(AdRequestBuilder().Build());
    EXPECT_TRUE(seen.events.empty()) << "never inside the call that caused it";
    rig.engine().Step(1.0 / 60.0);
    EXPECT_EQ(seen.events, std::vector<std::string>{"failed to load"});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("not initialised"), std::string::npos) << failures[0];

    // Still not initialised while the callback is on its way.
    rig.sdk().Initialize([](const InitializationStatus&) {});
    // Asked for 0.1 s into an initialisation that takes 0.5 s, so having called Initialize is not
    // enough: the callback must have come.
    auto waiting = rig.sdk().CreateRewardedAd("unit");
    Seen waited;
    Probe(*waiting, rig.sdk(), waited);
    waiting->LoadAd(AdRequestBuilder().Build());
    rig.RunUntil(rig.SceneTime() + 0.1);
    EXPECT_EQ(waited.events, std::vector<std::string>{"failed to load"});

    // Together with the 0.1 s above this passes the 0.5 s latency, so the third ad loads normally
    // and answers 1 s later.
    rig.RunUntil(rig.SceneTime() + 0.5);
    auto ad = rig.sdk().CreateRewardedAd("unit");
    Seen later;
    Probe(*ad, rig.sdk(), later);
    ad->LoadAd(AdRequestBuilder().Build());
    rig.RunUntil(rig.SceneTime() + 1.1);
    EXPECT_EQ(later.events, std::vector<std::string>{"loaded"});
}

TEST(DesktopSdk, RaisesOnItsWorkerInOrderAndTheGameSeesEachAtTheNextDrain) {
    Rig rig;
    rig.Load([](GameObject&) {});
    Initialised(rig);
    auto ad = rig.sdk().CreateRewardedAd("unit");
    Seen seen;
    Probe(*ad, rig.sdk(), seen);
    ad->LoadAd(AdRequestBuilder().Build());
    while (seen.events.empty()) rig.engine().Step(1.0 / 60.0);
    EXPECT_EQ(seen.events, std::vector<std::string>{"loaded"});
    // The event was raised in the frame just stepped, but after that frame had run its posted
    // actions, or was still waiting for them; the next step applies it.
    EXPECT_TRUE(seen.applied.empty());
    rig.engine().Step(1.0 / 60.0);
    EXPECT_EQ(seen.applied, std::vector<std::string>{"loaded"});

    ad->Show();
    ad->Show();  // a second request while the first plays
    // The video lasts 3 s; the extra 0.1 s leaves frames for the last posted action, so both lists
    // end up equal.
    rig.RunUntil(rig.SceneTime() + 3.1);
    // The refusal of the second request comes after the opening of the first, and it does not
    // disturb the reward or the close of the video that is playing.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"loaded", "opening", "failed to show", "earned reward", "closed"}));
    EXPECT_EQ(seen.applied, seen.events);
    for (std::thread::id t : seen.threads) {
        EXPECT_NE(t, std::this_thread::get_id());
        EXPECT_EQ(t, rig.sdk().workerThread());
    }
}

TEST(DesktopSdk, ADroppedAdRaisesNothingMore) {
    Rig rig;
    rig.Load([](GameObject&) {});
    Initialised(rig);
    auto ad = rig.sdk().CreateRewardedAd("unit");
    Seen seen;
    Probe(*ad, rig.sdk(), seen);
    ad->LoadAd(AdRequestBuilder().Build());
    rig.RunUntil(rig.SceneTime() + 0.5);
    ad.reset();  // before its answer, 1 s after the load
    // Runs well past the moment the answer was due, so an event that was merely late would show up
    // as well.
    rig.RunUntil(rig.SceneTime() + 1.5);
    EXPECT_TRUE(seen.events.empty());
}

TEST(DesktopSdk, InitialisationCallsBackOnTheWorkerAndConfigurationIsKept) {
    Rig rig;
    rig.Load([](GameObject&) {});
    // A default-constructed id stands for no thread, which is how the check at 0.4 s tells that
    // the callback has not run.
    std::thread::id calledOn;
    std::map<std::string, bool> adapters;
    rig.sdk().Initialize([&](const InitializationStatus& s) {
        calledOn = std::this_thread::get_id();
        adapters = s.adapters;
    });
    RequestConfiguration c;
    c.tagForChildDirectedTreatment = TagForChildDirectedTreatment::True;
    // Set while initialisation is still pending; the last check shows that its completion does not
    // reset the configuration.
    rig.sdk().SetRequestConfiguration(c);
    rig.RunUntil(0.4);
    EXPECT_EQ(calledOn, std::thread::id());
    rig.RunUntil(0.6);
    EXPECT_EQ(calledOn, rig.sdk().workerThread());
    EXPECT_EQ(adapters.count("Admob"), 1u);
    EXPECT_EQ(rig.sdk().requestConfiguration().tagForChildDirectedTreatment, TagForChildDirectedTreatment::True);
}

TEST(AdBehaviourSettings, ReadsTheAdsBlockAndNamesABadField) {
    auto b = AdBehaviour::FromJson(nlohmann::json::parse(
        R"({"fillRate":0.5,"loadLatencySeconds":2,"offline":true,"networks":[{"name":"Facebook","weight":2}]})"));
    EXPECT_EQ(b.fillRate, 0.5);
    EXPECT_EQ(b.loadLatencySeconds, 2.0);
    EXPECT_TRUE(b.offline);
    ASSERT_EQ(b.networks.size(), 1u);
    EXPECT_EQ(b.networks[0].name, "Facebook");
    // One fault per entry: a rate above 1, text for a boolean, an empty network list, a network
    // without a name, text for a number. They must stay well-formed JSON, because the library's
    // own parse error is not a std::runtime_error and would fail the check.
    for (const char* bad : {R"({"fillRate":1.5})", R"({"offline":"no"})", R"({"networks":[]})",
                            R"({"networks":[{"weight":1}]})", R"({"videoSeconds":"long"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(AdBehaviour::FromJson(nlohmann::json::parse(bad)), std::runtime_error);
    }
    // Drawn outcomes follow the weights: a network of weight 0 never serves.
    AdBehaviour weighted;
    weighted.networks = {{"Admob", 1}, {"Vungle", 0}};
    // A fixed seed keeps the 200 draws the same from run to run.
    std::mt19937_64 rng(1);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(weighted.Draw(rng).network, "Admob");
}

// A long session loads an ad after every video: the SDK's record of loads must not grow with it.
TEST(DesktopSdk, KeepsOnlyTheLatestLoadsAndCountsThemAll) {
    Rig rig;
    auto ad = rig.sdk().CreateRewardedAd("unit");
    const std::size_t made = DesktopMobileAds::kKeptLoads * 3 + 5;
    for (std::size_t i = 0; i < made; ++i) {
        // No frame is stepped and the SDK is not initialised: a load is recorded when it is asked
        // for, whatever becomes of it.
        ad->LoadAd(AdRequestBuilder().AddExtra("n", std::to_string(i)).Build());
    }
    EXPECT_EQ(rig.sdk().loadCount(), made);
    ASSERT_EQ(rig.sdk().loads().size(), DesktopMobileAds::kKeptLoads);
    EXPECT_EQ(rig.sdk().loads().back().request.Extra("n"), std::to_string(made - 1));
    // The oldest records go first. If 4 were kept, 17 loads would be made, numbered 0 to 16, and
    // 13 to 16 would remain.
    EXPECT_EQ(rig.sdk().loads().front().request.Extra("n"), std::to_string(made - DesktopMobileAds::kKeptLoads));
}

}  // namespace
