/*
 * Tests the free-hearts component from the request for a video to the credited hearts. When the
 * facade has no video ready, a message panel appears for a while; otherwise the overlay plays the
 * video, and its close decides whether the stored count and the label change. The facade must be
 * initialised and given a second to load before a video can be shown.
 */
#include <gtest/gtest.h>

#include "ads/ads_for_free_hearts.hpp"
#include "tests/ads/ads_rig.hpp"

namespace {
using AdsTest::Rig;

struct Board {
    Match3::AdsForFreeHearts* hearts = nullptr;
    Text* label = nullptr;
    GameObject* message = nullptr;
};

// The builder runs inside Load, so b is already filled when it is returned. The panel starts
// hidden, as MakePanel does by default.
Board Lay(Rig& rig) {
    Board b;
    rig.Load([&b](GameObject& canvas) {
        b.label = &AdsTest::MakeText(canvas, "HeartScoreText", "7");
        b.message = &AdsTest::MakePanel(canvas, "Message");
        auto& h = canvas.engine().CreateObject("FreeHearts", &canvas).AddComponent<Match3::AdsForFreeHearts>();
        h.heartScoreText = b.label;
        h.messageUI = b.message->ref();
        b.hearts = &h;
    });
    return b;
}

TEST(AdsForFreeHearts, WithNoVideoReadyOnlyTheMessageShowsForTwoSeconds) {
    Rig rig;
    Board b = Lay(rig);  // the facade is not initialised: no video
    rig.RunUntil(0.1);
    b.hearts->ShowRewardedVideoAd();
    EXPECT_TRUE(b.message->activeSelf());
    EXPECT_FALSE(rig.ads().overlay().Busy());
    // Shown at 0.1 s, the message is due to go at 2.1 s; the two checks sit 0.05 s on either side.
    rig.RunUntil(2.05);
    EXPECT_TRUE(b.message->activeSelf());
    rig.RunUntil(2.15);
    EXPECT_FALSE(b.message->activeSelf());
    EXPECT_EQ(rig.prefs().GetInt("MATCH3_FREE_HEART_COUNT"), 0);
}

TEST(AdsForFreeHearts, EachShowingNamesTheNetworkThatServedItAndOnlyACompletedOneCredits) {
    const struct {
        const char* network;
        bool watched;
        int hearts;
    } cases[] = {{"Admob", true, 35}, {"Facebook", true, 35}, {"Vungle", false, 25}, {"AppLovin", true, 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network);
        Rig rig;
        AdOutcome o;
        o.network = c.network;
        // Half of the 3 s video, so it counts as not completed.
        if (!c.watched) o.watchSeconds = 1.5;
        rig.facade().videoOutcomes().Push(o);
        rig.prefs().SetInt("MATCH3_FREE_HEART_COUNT", 25);
        Board b = Lay(rig);
        rig.facade().Init();
        rig.RunUntil(1.1);
        ASSERT_TRUE(rig.facade().IsRewardedVideoAvailable());
        b.hearts->ShowRewardedVideoAd();
        EXPECT_TRUE(rig.ads().overlay().Busy());
        rig.RunUntil(4.2);
        EXPECT_FALSE(rig.ads().overlay().Busy());
        EXPECT_TRUE(rig.log.Contains(std::string("AdsForFreeHearts: Closed rewarded from: ") + c.network +
                                         " -> Completed " + (c.watched ? "True" : "False"),
                                     LogLevel::Info));
        EXPECT_EQ(rig.prefs().GetInt("MATCH3_FREE_HEART_COUNT"), c.hearts);
        // The label starts at 7, unlike the stored 25, so an unchanged 7 proves that a skipped
        // video does not even refresh it.
        EXPECT_EQ(b.label->text, c.watched ? "35" : "7");
        EXPECT_FALSE(b.message->activeSelf());
    }
}

}  // namespace
