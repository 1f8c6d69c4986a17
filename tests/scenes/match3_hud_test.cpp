/*
 * Checks the layout of the board scene by rectangles and drawing order, without rendering a
 * picture. BoxOf gives an object's place on the canvas, and DrawOrder flattens the object tree so
 * that a later index means drawn on top. The tests launch the scene through the board fixture and
 * then look widgets and panels up by name. Preferences that decide what is shown are set before
 * the launch.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "shell/pref_keys.hpp"
#include "tests/match3/board_fixture.hpp"

namespace {

// A rectangle given by its bottom left corner and its size. The comparisons are strict, so boxes
// that share just an edge do not overlap: x from 0 to 10 beside x from 10 to 20 is allowed.
struct Box {
    Vec2 bl, size;
    bool Overlaps(const Box& o) const {
        return bl.x < o.bl.x + o.size.x && o.bl.x < bl.x + size.x && bl.y < o.bl.y + o.size.y &&
               o.bl.y < bl.y + size.y;
    }
};

Box BoxOf(const GameObject& o) {
    Box b;
    o.WorldRect(b.bl, b.size);
    return b;
}

// Every object in drawing order (parents before children, siblings in order).
std::vector<GameObject*> DrawOrder(Engine& engine) {
    std::vector<GameObject*> out;
    // The lambda gets itself as its first argument because it cannot call itself by name while its
    // type is still being deduced.
    auto visit = [&](auto&& self, GameObject* o) -> void {
        out.push_back(o);
        for (GameObject* c : o->children()) self(self, c);
    };
    for (GameObject* r : engine.roots()) visit(visit, r);
    return out;
}

using Hud = BoardTest;

TEST_F(Hud, NoWidgetOfTheHeadsUpDisplayCoversAnotherAndAllStayOnTheCanvas) {
    // Signed in, collecting, with a balance: the user menu and the balance are shown.
    prefs.SetInt(Match3::PrefKeys::kCollectChocoBean, 1);
    // Floats of this size lie about 0.0001 apart, so 1251.05 is not held exactly and the label has
    // to round it to two places.
    prefs.SetFloat(Match3::PrefKeys::kDiamondPoint, 1251.05f);
    Launch();
    Step();
    ASSERT_EQ(Find("DiamondPointText")->GetComponent<Text>()->text, "1251.05");
    const char* widgets[] = {"HomeButton",       "DifficultyButton", "HelpButton",      "UserMenuButton",
                             "ScoreCaption",     "ScoreText",        "BestScoreCaption", "BestScoreText",
                             "BeanIcon",         "DiamondPointText", "TakaScoreText",   "TakaLabel",
                             "BoardBack",        "HeartCaption",     "HeartScoreText",  "FreeHeartsButton",
                             "SettingsButton"};
    const Vec2 canvas = engine->canvasSize();
    for (const char* a : widgets) {
        GameObject* oa = Find(a);
        ASSERT_NE(oa, nullptr) << a;
        EXPECT_TRUE(oa->activeInHierarchy()) << a;
        Box ba = BoxOf(*oa);
        EXPECT_GE(ba.bl.x, 0.0f) << a;
        EXPECT_GE(ba.bl.y, 0.0f) << a;
        EXPECT_LE(ba.bl.x + ba.size.x, canvas.x) << a;
        EXPECT_LE(ba.bl.y + ba.size.y, canvas.y) << a;
        for (const char* b : widgets) {
            // Takes each pair once and never a widget with itself: BeanIcon is tested against
            // BoardBack, but not the other way round. The 17 names make 136 pairs.
            if (std::string(a) >= b) continue;
            EXPECT_FALSE(ba.Overlaps(BoxOf(*Find(b)))) << a << " overlaps " << b;
        }
    }
    // The person icon is the user menu button's picture; the bean stands left of the amount.
    EXPECT_EQ(Find("UserMenuButton")->FindChild("Icon")->GetComponent<Image>()->sprite, "person");
    EXPECT_EQ(Find("BeanIcon")->GetComponent<Image>()->sprite, "bean");
    EXPECT_LT(BoxOf(*Find("BeanIcon")).bl.x, BoxOf(*Find("DiamondPointText")).bl.x);
    EXPECT_EQ(Find("DiamondPointText")->GetComponent<Text>()->align, TextAlign::Left);
}

TEST_F(Hud, PanelsAreDrawnOverTheWholeDisplayAndTheirShadeCoversTheCanvas) {
    Launch();
    std::vector<GameObject*> order = DrawOrder(*engine);
    // The index in drawing order. A name that is not found gets order.size(), which as a display
    // widget would make the comparison fail for each panel.
    auto position = [&](const char* name) {
        return std::find(order.begin(), order.end(), Find(name)) - order.begin();
    };
    long lastHud = 0;
    for (const char* name : {"HomeButton", "DifficultyButton", "HelpButton", "UserMenuButton", "ScoreText",
                             "BestScoreText", "DiamondPointText", "BeanIcon", "TakaScoreText", "Board",
                             "HeartScoreText", "FreeHeartsButton", "SettingsButton"})
        lastHud = std::max(lastHud, static_cast<long>(position(name)));
    for (const char* panel : {"NoMoreMatchesPanel", "GameOverPanel", "DifficultyPanel", "HelpPanel", "BusyPanel",
                              "LoginPanel", "RewardPopup", "GlobalPanel"}) {
        SCOPED_TRACE(panel);
        GameObject* p = Find(panel);
        ASSERT_NE(p, nullptr);
        EXPECT_GT(position(panel), lastHud);
        // Everything after the board's subtree is a panel's or the message's: nothing of the
        // display comes back on top.
        if (std::string(panel) == "NoMoreMatchesPanel") continue;
        // The panel object is itself the shade, so its own rectangle must reach all four canvas
        // edges; it may go past them.
        Box shade = BoxOf(*p);
        EXPECT_LE(shade.bl.x, 0.0f);
        EXPECT_LE(shade.bl.y, 0.0f);
        EXPECT_GE(shade.bl.x + shade.size.x, engine->canvasSize().x);
        EXPECT_GE(shade.bl.y + shade.size.y, engine->canvasSize().y);
        EXPECT_GE(p->GetComponent<Image>()->color.a, 120);
    }
}

TEST_F(Hud, TheBurstOfAClearedJewelHasTheJewelsSizeAndBelongsToTheBoard) {
    Launch();
    Fill(OneMove());
    // Measured before the swipe, while the jewels are still at rest on the board.
    Box jewel = BoxOf(*grid->JewelAt(4, 3));
    Swipe(3, 4, {0, 30});
    std::vector<GameObject*> bursts;
    // The bursts share one name, so the whole tree is walked to collect them; the single match of
    // three jewels must leave exactly three.
    for (GameObject* o : DrawOrder(*engine))
        if (o->name == "JewelBurst") bursts.push_back(o);
    ASSERT_EQ(bursts.size(), 3u);
    for (GameObject* burst : bursts) {
        EXPECT_EQ(burst->parent(), &grid->gameObject()) << "drawn with the board, under the panels";
        burst->rect.scale = {1, 1};  // the effect grows as it fades; its base size is a jewel's
        Box box = BoxOf(*burst);
        EXPECT_NEAR(box.size.x, jewel.size.x, 0.01f);
        EXPECT_NEAR(box.size.y, jewel.size.y, 0.01f);
    }
}

}  // namespace
