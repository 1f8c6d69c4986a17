/*
 * Presses the back key on the board, on Home and on other screens, and checks what it closes or
 * where it leads. One press does one thing: it closes the topmost panel if there is one, and
 * otherwise goes towards Home, where it asks before quitting.
 */
#include "platform/ui/input.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/pref_keys.hpp"
#include "tests/match3/board_fixture.hpp"

namespace {

class Back : public BoardTest {
protected:
    void PressBack() {
        engine->input().QueueKey(EditKey::Back);
        Step();
        Step();  // a scene load happens at the end of the frame
    }
    bool Shown(const char* name) { return Find(name)->activeInHierarchy(); }
    // Presses the button component itself rather than a point on the screen, so a button works
    // even while a panel lies over it, as the two-panel test needs.
    void Click(const char* name) {
        Find(name)->GetComponent<Button>()->Click();
        Step();
    }
};

TEST_F(Back, ClosesTheTopmostPanelAndStaysOnTheBoard) {
    struct Case {
        const char* panel;
        const char* openWith;  // a button that opens it, or nullptr when the scene opens it
    } cases[] = {{"DifficultyPanel", "DifficultyButton"}, {"HelpPanel", "HelpButton"}, {"LoginPanel", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        // Set before Launch because the scene reads it as it opens: 0 brings up the login panel by
        // itself, 1 is for the panels that a button opens.
        prefs.SetInt(Match3::PrefKeys::kLoggedIn, c.openWith ? 1 : 0);
        Launch();
        if (c.openWith) Click(c.openWith);
        ASSERT_TRUE(Shown(c.panel));
        PressBack();
        EXPECT_FALSE(Shown(c.panel));
        EXPECT_EQ(engine->sceneName(), "Match3");
        EXPECT_EQ(Find("Board")->GetComponent<Match3::MainGrid>(), grid) << "the same board goes on";
    }
}

TEST_F(Back, ClosesOnlyTheTopPanelOfTwoThenGoesHomeAndLeavesTheGameFromHome) {
    prefs.SetInt(Match3::PrefKeys::kLoggedIn, 0);
    Launch();
    ASSERT_TRUE(Shown("LoginPanel"));
    Click("HelpButton");  // the help panel lies under the login panel
    PressBack();
    EXPECT_FALSE(Shown("LoginPanel"));
    EXPECT_TRUE(Shown("HelpPanel"));
    PressBack();
    EXPECT_FALSE(Shown("HelpPanel"));
    EXPECT_EQ(engine->sceneName(), "Match3");
    PressBack();
    EXPECT_EQ(engine->sceneName(), "Home");
    EXPECT_FALSE(engine->quitRequested());
    PressBack();
    EXPECT_FALSE(engine->quitRequested()) << "Home asks first";
    EXPECT_TRUE(Shown("QuitPanel"));
    PressBack();
    EXPECT_FALSE(Shown("QuitPanel")) << "the key closes the question too";
    EXPECT_FALSE(engine->quitRequested());
    // Asks the question a second time, since the press before closed it; only the button in the
    // panel then quits.
    PressBack();
    Click("LeaveButton");
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(Back, OnTheGameOverPanelGoesHome) {
    Launch();
    // Shown directly, so no game has to be played to its end.
    Find("GameOverPanel")->SetActive(true);
    Step();
    PressBack();
    EXPECT_EQ(engine->sceneName(), "Home");
}

}  // namespace

namespace {

TEST_F(Back, GoesHomeFromEveryPrototypeScreen) {
    Launch();
    for (const char* scene : {"BlockPuzzle", "BubbleShooter", "FlappyBirdPink"}) {
        SCOPED_TRACE(scene);
        // From the second turn on, this load starts from Home, where the last press led.
        engine->LoadScene(scene);
        Step();
        ASSERT_EQ(engine->sceneName(), scene);
        PressBack();
        EXPECT_EQ(engine->sceneName(), "Home");
        EXPECT_FALSE(engine->quitRequested());
    }
}

}  // namespace
