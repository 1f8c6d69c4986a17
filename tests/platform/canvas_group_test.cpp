/*
 * Checks that a CanvasGroup governs the objects below it as well as its own: whether they catch
 * the pointer, and how opaque they are. The pointer test taps one spot on stacked panels and reads
 * press counters, which run on from one tap to the next. The alpha test needs no drawing and reads
 * the computed product directly.
 */
#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "platform/engine/engine.hpp"
#include "platform/headless/headless_input.hpp"
#include "tests/support/input_steps.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/widgets.hpp"
#include "scenes/ui_factory.hpp"

namespace {

// Counts presses and remembers which object the event named as its target.
struct Presses : Component, PointerDownHandler {
    int count = 0;
    GameObject* target = nullptr;
    void OnPointerDown(const PointerEventData& e) override {
        ++count;
        target = e.pressTarget;
    }
};

TEST(CanvasGroup, AGroupThatLetsRaysPassHidesItsWholeSubtreeFromThePointer) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& canvas = Scenes::MakeCanvas(engine, "Canvas");
    Image& under = Scenes::MakePanel(canvas, "Under", {}, {200, 200}, Color::White());
    auto& underPresses = under.gameObject().AddComponent<Presses>();
    Image& over = Scenes::MakePanel(canvas, "Over", {}, {100, 100}, Color::Red());
    auto& overPresses = over.gameObject().AddComponent<Presses>();
    // Inner lies on top but has no handler, so the first tap also shows a press climbing from the
    // object hit to its parent.
    Scenes::MakePanel(over.gameObject(), "Inner", {}, {50, 50}, Color::Rgb(0x3D8BFD));
    auto& group = over.gameObject().AddComponent<CanvasGroup>();
    // The three panels share this centre, so one point lies over them all.
    Vec2 centre = engine.CanvasToScreen({270, 480});

    Headless::Tap(engine, centre);
    EXPECT_EQ(overPresses.count, 1);
    EXPECT_EQ(overPresses.target, &over.gameObject()) << "the press goes to the object with the handler";

    group.blocksRaycasts = false;
    Headless::Tap(engine, centre);
    EXPECT_EQ(overPresses.count, 1) << "neither the group's object nor its child catches the ray";
    EXPECT_EQ(underPresses.count, 1);
    EXPECT_FALSE(GroupBlocksRaycasts(*over.gameObject().FindChild("Inner")));
}

TEST(CanvasGroup, AlphaMultipliesDownTheTree) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& a = engine.CreateObject("A");
    GameObject& b = engine.CreateObject("B", &a);
    GameObject& c = engine.CreateObject("C", &b);
    EXPECT_FLOAT_EQ(GroupAlpha(c), 1.0f);
    a.AddComponent<CanvasGroup>().alpha = 0.5f;
    b.AddComponent<CanvasGroup>().alpha = 0.4f;
    // C has no group of its own and takes 0.5 x 0.4 from its ancestors.
    EXPECT_FLOAT_EQ(GroupAlpha(c), 0.2f);
    // Taken as 1, this leaves A's 0.5; used as it stands, 3.0 would give 1.5.
    b.GetComponent<CanvasGroup>()->alpha = 3.0f;  // out of range counts as 1
    EXPECT_FLOAT_EQ(GroupAlpha(c), 0.5f);
}

}  // namespace
