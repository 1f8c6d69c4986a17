// The choco-bean branch of scoring: the reward counter, the popup half a second after the jewel
// that finds it full, and the 0.05 beans the popup grants.
#include "shell/pref_keys.hpp"
#include "tests/match3/board_fixture.hpp"

namespace {

using namespace Match3::PrefKeys;

class RewardAccrual : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        prefs.SetInt(kCollectChocoBean, 1);
        prefs.SetInt(kServeAds, 1);
    }
    // Clears a row of three worth `points` each (easy: a jewel scores its own value), all in one
    // frame, and runs until the three are scored.
    void ClearLine(int points) {
        auto b = NoMoveBoard();
        Put(b, 3, 4, 'Y');
        Put(b, 4, 3, 'Y');
        Put(b, 4, 5, 'Y');
        Fill(b);
        for (auto [r, c] : {std::pair{4, 3}, std::pair{3, 4}, std::pair{4, 5}})
            grid->JewelAt(r, c)->GetComponent<JewelProperty>()->scoreValue = points;
        Swipe(3, 4, {0, 30});
        StepSeconds(0.05);
    }
    bool PopupShown() { return Find("RewardPopup")->activeSelf(); }
    void ClosePopup() { Find("RewardPopup")->SetActive(false); }
};

TEST_F(RewardAccrual, NoCountingNoPopupNoBeansUnlessCollectingAndServedAds) {
    struct Case {
        int collect, serveAds;
    } cases[] = {{0, 1}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.collect) + std::to_string(c.serveAds));
        prefs.SetInt(kCollectChocoBean, c.collect);
        prefs.SetInt(kServeAds, c.serveAds);
        Launch();
        grid->minRewardPopupOpenerPoint = 0;  // would open on every jewel
        ClearLine(7);
        StepSeconds(1.0);
        EXPECT_EQ(grid->RewardPopupOpenerPoint(), 0);
        EXPECT_FALSE(PopupShown());
        EXPECT_FALSE(prefs.HasKey(kDiamondPoint));
        EXPECT_FALSE(prefs.HasKey(kDiamondPointSaved));
    }
}

TEST_F(RewardAccrual, TheJewelThatFindsTheCounterFullOpensThePopupHalfASecondLaterUncounted) {
    Launch();
    ClearLine(83);  // 249
    ASSERT_EQ(grid->RewardPopupOpenerPoint(), 249);
    ClearLine(7);   // 256 after the first jewel, then the second finds it full
    EXPECT_EQ(grid->RewardPopupOpenerPoint(), 7) << "the second jewel emptied it uncounted, the third counted";
    StepSeconds(0.40);
    EXPECT_FALSE(PopupShown());
    EXPECT_FALSE(prefs.HasKey(kDiamondPoint));
    StepSeconds(0.10);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(prefs.GetFloat(kDiamondPoint), 0.05f);
    EXPECT_EQ(prefs.GetFloat(kDiamondPointSaved), 0.05f);
    EXPECT_EQ(Find("RewardPopup")->FindDescendant("DiamondPointText")->GetComponent<Text>()->text, "0.05");
}

TEST_F(RewardAccrual, LimitZeroOpensOnEveryJewelAndOneOnEverySecond) {
    struct Case {
        int limit, popups;  // three lines of three jewels, 7 points each
        const char* label;
    } cases[] = {{0, 9, "0.45"}, {1, 4, "0.2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        prefs.DeleteKey(kDiamondPoint);
        prefs.DeleteKey(kDiamondPointSaved);
        Launch();
        grid->minRewardPopupOpenerPoint = c.limit;
        for (int line = 0; line < 3; ++line) {
            ClearLine(7);
            StepSeconds(0.6);
            ClosePopup();  // the board is covered while it is open
        }
        float expected = 0.0f;
        for (int i = 0; i < c.popups; ++i) expected += 0.05f;
        EXPECT_EQ(prefs.GetFloat(kDiamondPoint), expected);
        EXPECT_EQ(prefs.GetFloat(kDiamondPoint), prefs.GetFloat(kDiamondPointSaved));
        EXPECT_EQ(Find("RewardPopup")->FindDescendant("DiamondPointText")->GetComponent<Text>()->text, c.label);
    }
}

TEST_F(RewardAccrual, MusicIsPausedOnlyWhenOnAndTheBeansComeEitherWay) {
    for (int music : {0, 1}) {
        SCOPED_TRACE(music);
        prefs.SetInt(kMusic, music);
        prefs.SetFloat(kDiamondPoint, 100.0f);
        prefs.SetFloat(kDiamondPointSaved, 0.0f);
        Launch();
        grid->minRewardPopupOpenerPoint = 0;
        ClearLine(7);
        StepSeconds(0.6);
        EXPECT_TRUE(PopupShown());
        EXPECT_EQ(Count("bg_music", "pause") > 0, music == 1);
        EXPECT_EQ(prefs.GetFloat(kDiamondPoint), ((100.0f + 0.05f) + 0.05f) + 0.05f);
    }
}

}  // namespace

namespace {

TEST_F(RewardAccrual, WhileThePopupIsOpenTheTopBarShowsTheSameBalance) {
    prefs.SetFloat(kDiamondPoint, 1251.0f);
    Launch();
    grid->minRewardPopupOpenerPoint = 0;
    ClearLine(7);
    StepSeconds(0.6);
    ASSERT_TRUE(PopupShown());
    GameObject* bar = Find("Canvas")->FindChild("DiamondPointText");  // the top bar's
    ASSERT_TRUE(bar);
    Text* popupLabel = Find("RewardPopup")->FindDescendant("DiamondPointText")->GetComponent<Text>();
    EXPECT_EQ(popupLabel->text, "1251.15");
    EXPECT_EQ(bar->GetComponent<Text>()->text, popupLabel->text);
    // A balance written by anyone else (a credit's answer) reaches both on the next frame.
    prefs.SetFloat(kDiamondPoint, 1300.5f);
    StepSeconds(1.0 / 60);
    EXPECT_EQ(bar->GetComponent<Text>()->text, "1300.5");
    EXPECT_EQ(popupLabel->text, "1300.5");
}

}  // namespace
