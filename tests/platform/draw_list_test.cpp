// The draw list is what a backend rasterises: the order, places, sizes and colours must already
// be right in canvas units before any pixels are made.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/runtime.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/draw_list.hpp"
#include "platform/ui/widgets.hpp"

namespace {

// One small scene holds a case for each rule: a scaled and faded panel, a label that inherits both
// effects, a disabled button without a sprite, and an inactive object with a child.
TEST(DrawList, ShownGraphicsInTreeOrderInCanvasUnitsWithGroupAlphaAndDimming) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& canvas = engine.CreateObject("Canvas");
    canvas.rect.size = {540, 960};
    canvas.rect.anchoredPosition = {0, 0};
    GameObject& panel = engine.CreateObject("Panel", &canvas);
    panel.rect.size = {200, 100};
    panel.rect.anchoredPosition = {10, 20};
    panel.rect.scale = {2, 2};
    panel.AddComponent<Image>().sprite = "panel";
    panel.AddComponent<CanvasGroup>().alpha = 0.5f;
    GameObject& label = engine.CreateObject("Label", &panel);
    // The label sets neither scale nor alpha, so whatever the list shows of them comes from the
    // panel.
    label.rect.size = {50, 10};
    Text& text = label.AddComponent<Text>();
    text.text = "Hi";
    text.fontSize = 20;
    GameObject& button = engine.CreateObject("Button", &canvas);
    Image& face = button.AddComponent<Image>();
    face.color = Color{200, 100, 50, 255};
    button.AddComponent<Button>().interactable = false;
    GameObject& hidden = engine.CreateObject("Hidden", &canvas);
    hidden.AddComponent<Image>();
    // This child stays active itself, so only its parent's state can keep it out of the list.
    engine.CreateObject("UnderHidden", &hidden).AddComponent<Image>();
    hidden.SetActive(false);

    DrawListBuilder builder;
    std::vector<DrawItem> list;
    builder.Build(engine, list);
    ASSERT_EQ(list.size(), 3u) << "the panel, its label, the button; nothing of the hidden subtree";
    EXPECT_EQ(list[0].kind, DrawItem::Sprite);
    EXPECT_EQ(list[0].key, "panel");
    // Centre (270, 480) + (10, 20); 200 x 100 at scale 2, pivot in the middle.
    EXPECT_EQ(list[0].size, Vec2(400, 200));
    // The centre is (280, 500); taking off half the size, (200, 100), gives (80, 400).
    EXPECT_EQ(list[0].bottomLeft, Vec2(80, 400));
    // Half of 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(list[0].color.a, 128) << "the group's half alpha";
    EXPECT_EQ(list[1].kind, DrawItem::Label);
    // 20 at the panel's scale of 2.
    EXPECT_EQ(list[1].fontSize, 40) << "the world scale applies to the text";
    EXPECT_EQ(list[1].color.a, 128) << "the group fades its subtree";
    EXPECT_EQ(list[2].kind, DrawItem::Fill);
    // Greyed: darker than its face and most of its colour drained, whatever the colour was.
    const Color grey = list[2].color;
    // The face's brightest channel is 200, so the limit is 140.
    EXPECT_LT(std::max({grey.r, grey.g, grey.b}), 200 * 0.7) << "a button that is not interactable is darker";
    // The face's channels lie 150 apart; greyed, they must be less than 37 apart.
    EXPECT_LT(std::max({grey.r, grey.g, grey.b}) - std::min({grey.r, grey.g, grey.b}), (200 - 50) / 4)
        << "and nearly grey";

    std::vector<DrawItem> again;
    // The same builder is used again, so anything left over from its first run would show as a
    // difference.
    builder.Build(engine, again);
    EXPECT_EQ(again, list) << "an unchanged scene gives the same list";
    text.text = "Ho";
    // Only the text has changed, so the lists can differ only if an item's comparison includes its
    // text.
    builder.Build(engine, again);
    EXPECT_NE(again, list);
}

}  // namespace
