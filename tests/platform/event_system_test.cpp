/*
 * Drives pointer, keyboard and touch input through a running engine and checks who receives it.
 * Input is queued on Input or sent by the Headless helpers, and Engine::Step delivers what was
 * queued; the event system then picks a target by hit test or by selection and calls handlers
 * there or on an ancestor. Small recording components count those calls. The later tests also
 * cover the per-frame Input state, colour parsing and how a held or disabled button is drawn.
 */
#include <gtest/gtest.h>
#include "app/runtime.hpp"

#include "platform/engine/engine.hpp"
#include "tests/support/input_steps.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/draw_list.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/input.hpp"
#include "platform/ui/widgets.hpp"
#include "scenes/ui_factory.hpp"

namespace {

// Counts presses and keeps the object the ray hit, which differs from the object holding this
// component when the press bubbled up from a child.
struct PressCounter : Component, PointerDownHandler {
    int presses = 0;
    GameObject* lastHit = nullptr;
    void OnPointerDown(const PointerEventData& e) override {
        ++presses;
        lastHit = e.hit;
    }
};

// Counts the three drag stages apart, so a test can tell a drag that never began from one that
// began and did not end.
struct Dragged : Component, BeginDragHandler, DragMoveHandler, EndDragHandler {
    int begin = 0, drags = 0, end = 0;
    void OnBeginDrag(const PointerEventData&) override { ++begin; }
    void OnDrag(const PointerEventData&) override { ++drags; }
    void OnEndDrag(const PointerEventData&) override { ++end; }
};

struct DropZone : Component, DropHandler {
    int drops = 0;
    void OnDrop(const PointerEventData&) override { ++drops; }
};

class EventSystemTest : public ::testing::Test {
protected:
    // Widgets are placed from the canvas centre (270, 480). Screen = canvas at scale 2 (1080 x 1920 pixels), to see that pixels are mapped to units.
    EventSystemTest() : runtime(Config()) { canvas = &Scenes::MakeCanvas(engine, "Canvas"); }
    // The canvas is 540 x 960 units, so 1080 x 1920 pixels gives exactly two pixels to a unit. A
    // test that passed canvas points where pixels are expected would miss its target.
    static App::RuntimeConfig Config() {
        App::RuntimeConfig c;
        c.screenSize = {1080, 1920};
        return c;
    }
    // Tests write points in canvas units, measured from the bottom left, and convert them here. A
    // widget placed at (x, y) from the centre is therefore found at (270 + x, 480 + y).
    Vec2 Px(Vec2 canvasPoint) const { return engine.CanvasToScreen(canvasPoint); }
    // Declared before engine, because members are initialised in this order and the reference
    // below is taken from the runtime.
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject* canvas;
};

TEST_F(EventSystemTest, PressGoesToTheTopmostTargetAndBubblesToTheFirstHandler) {
    Image& board = Scenes::MakePanel(*canvas, "Board", {0, 0}, {400, 400}, Color::White());
    auto& counter = board.gameObject().AddComponent<PressCounter>();
    Image& jewel = Scenes::MakePanel(board.gameObject(), "Jewel", {0, 0}, {50, 50}, Color::Red());
    // The label is made after the jewel and is larger, so it covers the tap point; were labels
    // raycast targets, lastHit would be the label.
    Scenes::MakeLabel(board.gameObject(), "Label", "not a target", {0, 0}, {60, 60}, 20);

    Headless::Tap(engine, Px({270, 480}));
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(counter.lastHit, &jewel.gameObject()) << "the jewel is drawn over the board; the label is no target";

    // The board spans x 70 to 470 and the jewel 245 to 295, so x = 370 is on the first and clear
    // of the second.
    Headless::Tap(engine, Px({270 + 100, 480}));  // on the board, off the jewel
    EXPECT_EQ(counter.lastHit, &board.gameObject());

    jewel.gameObject().SetActive(false);
    Headless::Tap(engine, Px({270, 480}));
    EXPECT_EQ(counter.lastHit, &board.gameObject()) << "hidden objects are not hit";

    // Three of the four taps land on the board; this one is left of x = 70 and below y = 280, so
    // the count stays at 3.
    Headless::Tap(engine, Px({20, 20}));
    EXPECT_EQ(counter.presses, 3) << "a press outside the board reaches no handler of it";
}

// The hit test keeps the tree between presses; every change since must still count.
TEST_F(EventSystemTest, TheHitTestSeesComponentsAddedObjectsReplacedAndMovesSinceTheLastPress) {
    EventSystem& events = runtime.events();
    GameObject& under = Scenes::MakePanel(*canvas, "Under", {0, 0}, {200, 200}, Color::White()).gameObject();
    // Made after Under and as its sibling, so it lies on top as soon as it has something to hit.
    GameObject* over = &engine.CreateObject("Over", canvas);
    over->rect.size = {100, 100};
    const Vec2 centre = Px({270, 480});
    ASSERT_EQ(events.Raycast(centre), &under) << "an object without a graphic catches nothing";

    over->AddComponent<Image>();
    EXPECT_EQ(events.Raycast(centre), over) << "a graphic added to an object already tested";
    auto& group = over->AddComponent<CanvasGroup>();
    // The flag is changed on a group that is already attached, and the very next Raycast must
    // honour it with no frame stepped in between.
    group.blocksRaycasts = false;
    EXPECT_EQ(events.Raycast(centre), &under) << "a group added later lets the ray pass";
    group.blocksRaycasts = true;

    // The slot of a destroyed object is given to the next one made, here with as many components,
    // none a graphic: it must not inherit what was found on the one before.
    const std::uint32_t slot = over->ref().index;
    engine.Destroy(over);
    // Destruction waits for the end of a frame, so without this step the slot would still be taken
    // and Plain would get another.
    engine.Step(1.0 / 60);
    GameObject& plain = engine.CreateObject("Plain", canvas);
    plain.rect.size = {100, 100};
    // Two components stand in for the Image and CanvasGroup of the old object. A cache keyed on
    // slot and component count alone would see no difference and wrongly report a graphic here.
    plain.AddComponent<PressCounter>();
    plain.AddComponent<DropZone>();
    ASSERT_EQ(plain.ref().index, slot) << "the case needs the slot given again";
    EXPECT_EQ(events.Raycast(centre), &under);

    plain.AddComponent<Image>();
    EXPECT_EQ(events.Raycast(centre), &plain);
    // Plain now covers 100 to 200 units right of the centre and Under 50 to 250 units left of it,
    // so the centre itself is bare.
    plain.rect.anchoredPosition = {150, 0};
    under.rect.anchoredPosition = {-150, 0};
    EXPECT_EQ(events.Raycast(centre), nullptr) << "positions are read at each test";
}

TEST_F(EventSystemTest, ButtonsClickWhenPressedAndReleasedOnThemAndBecomeSelected) {
    Button& b = Scenes::MakeButton(*canvas, "Play", "Play", {0, 0}, {200, 80});
    int clicks = 0;
    b.AddListener([&] { ++clicks; });
    Headless::Tap(engine, Px({270, 480}));
    EXPECT_EQ(clicks, 1) << "the caption label on top is no raycast target";
    EXPECT_EQ(engine.events().selected(), b.gameObject().ref());

    // The button reaches 40 units above the centre and the release is 220 above it, so press and
    // release have different targets and no click is made.
    Headless::Swipe(engine, Px({270, 480}), Px({270, 700}));  // released elsewhere
    EXPECT_EQ(clicks, 1);

    // The same tap is sent with the button off and then on again, by touch this time, so the flag
    // alone accounts for the difference in clicks.
    b.interactable = false;
    Headless::Tap(engine, Px({270, 480}), /*touch=*/true);
    EXPECT_EQ(clicks, 1);
    b.interactable = true;
    Headless::Tap(engine, Px({270, 480}), /*touch=*/true);
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, DragAndDropGoToTheDraggedObjectAndTheTargetUnderTheRelease) {
    // From the centre (270, 480) this offset puts the block at (100, 100), and the zone below at
    // (400, 800): the two ends of the swipe.
    Image& block = Scenes::MakePanel(*canvas, "Block", {-170, -380}, {60, 60}, Color::Red());
    auto& dragged = block.gameObject().AddComponent<Dragged>();
    Image& zone = Scenes::MakePanel(*canvas, "Zone", {130, 320}, {200, 200}, Color::White());
    auto& drop = zone.gameObject().AddComponent<DropZone>();

    Headless::Swipe(engine, Px({100, 100}), Px({400, 800}), 4);
    EXPECT_EQ(dragged.begin, 1);
    // A lower bound, since the exact number of drag calls depends on how the swipe is cut into
    // moves; begin, end and drop must come exactly once.
    EXPECT_GE(dragged.drags, 3);
    EXPECT_EQ(dragged.end, 1);
    EXPECT_EQ(drop.drops, 1);

    // Still a press and a release on the block, but the pointer moves just 2 units across and 1
    // up, so no drag starts and the counts above stay.
    Headless::Swipe(engine, Px({100, 100}), Px({102, 101}), 2);  // under the drag threshold
    EXPECT_EQ(dragged.begin, 1);
    EXPECT_EQ(drop.drops, 1);
}

TEST_F(EventSystemTest, TypingGoesToTheSelectedInputFieldUntilReturn) {
    InputField& f = Scenes::MakeInputField(*canvas, "Name", {0, 0}, {300, 60}, "User name");
    std::vector<std::string> changes, ends;
    f.onValueChanged.push_back([&](const std::string& s) { changes.push_back(s); });
    f.onEndEdit.push_back([&](const std::string& s) { ends.push_back(s); });
    // With nothing typed, the text component shows the placeholder while text() stays empty; the
    // two must not be confused.
    EXPECT_EQ(f.textComponent->text, "User name");

    // Text that arrives while no field is selected is dropped, not saved up: after the tap below
    // the field holds just what is queued from then on.
    engine.input().QueueText("ab");
    engine.Step(1.0 / 60);
    EXPECT_EQ(f.text(), "") << "not selected yet";

    Headless::Tap(engine, Px({270, 480}));
    engine.input().QueueText("হা");
    engine.input().QueueText("x");
    // Removes the x typed before it in the same frame. The listeners hear once, with the text as
    // it stands after the frame's input, so no change ending in x is recorded.
    engine.input().QueueKey(EditKey::Backspace);
    engine.Step(1.0 / 60);
    EXPECT_EQ(f.text(), "হা");
    // The text is two code points of three UTF-8 bytes each. Removing one byte would leave a
    // broken string, and removing the whole visible cluster would leave nothing; the expected
    // result keeps the first code point.
    engine.input().QueueKey(EditKey::Backspace);
    // Return ends the edit after the backspace before it has been applied, so onEndEdit gets the
    // shortened text, and the selection is cleared.
    engine.input().QueueKey(EditKey::Return);
    engine.Step(1.0 / 60);
    EXPECT_EQ(f.text(), "হ") << "backspace removes one code point";
    EXPECT_EQ(changes, (std::vector<std::string>{"হা", "হ"}));
    EXPECT_EQ(ends, std::vector<std::string>{"হ"});
    EXPECT_FALSE(engine.events().selected());

    f.password = true;
    // Six characters are shown as six asterisks in the text component.
    f.SetText("secret");
    EXPECT_EQ(f.textComponent->text, "******");
}

// Several events queued before a single Step must be replayed one after another; keeping just the
// last state of the frame would lose clicks and put text in the wrong field.
TEST_F(EventSystemTest, EventsOfOneFrameArriveInTheirOrder) {
    Button& button = Scenes::MakeButton(*canvas, "Go", "Go", {0, 0}, {200, 80});
    int clicks = 0;
    button.AddListener([&] { ++clicks; });
    Vec2 at = Px({270, 480}), away = Px({20, 20});
    struct Case {
        const char* what;
        bool touch;
        int expected;
    };
    for (Case c : {Case{"two mouse clicks", false, 2}, Case{"two taps", true, 2}}) {
        clicks = 0;
        // For touch the loop index doubles as the finger id, so the two taps come from different
        // fingers; the mouse case presses the same button twice.
        for (int i = 0; i < 2; ++i) {
            if (c.touch) {
                engine.input().QueueTouch(i, TouchPhase::Began, at);
                engine.input().QueueTouch(i, TouchPhase::Ended, at);
            } else {
                engine.input().QueueMouseButton(0, true, at);
                engine.input().QueueMouseButton(0, false, at);
            }
        }
        engine.Step(1.0 / 60);
        EXPECT_EQ(clicks, c.expected) << c.what << " in one frame";
    }
    // A press that moves off before its release is no click, even within one frame.
    clicks = 0;
    // The position travels with the events: the release is at the far point, so it no longer
    // matches the button that was pressed.
    engine.input().QueueMouseButton(0, true, at);
    engine.input().QueueMouseMove(away);
    engine.input().QueueMouseButton(0, false, away);
    engine.Step(1.0 / 60);
    EXPECT_EQ(clicks, 0);

    // Text typed after a Tab goes to the next field; a backspace removes what came before it.
    InputField& first = Scenes::MakeInputField(*canvas, "First", {0, 200}, {300, 60}, "first");
    InputField& second = Scenes::MakeInputField(*canvas, "Second", {0, -200}, {300, 60}, "second");
    first.nextField = second.gameObject().ref();
    engine.events().SetSelected(first.gameObject().ref());
    // Replayed in order, the first field goes from ab to a to ac; Tab then moves the selection to
    // nextField, and xy lands in the second field.
    engine.input().QueueText("ab");
    engine.input().QueueKey(EditKey::Backspace);
    engine.input().QueueText("c");
    engine.input().QueueKey(EditKey::Tab);
    engine.input().QueueText("xy");
    engine.Step(1.0 / 60);
    EXPECT_EQ(first.text(), "ac");
    EXPECT_EQ(second.text(), "xy");
    EXPECT_TRUE(second.focused());
    EXPECT_FALSE(first.focused());
}

// Follows two fingers through several frames to fix when a phase changes and when a touch leaves
// the list, then does the same for a mouse button.
TEST(Input, FirstTouchPhasesAndMouseButtonsPerFrame) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    Input& in = engine.input();
    in.QueueTouch(0, TouchPhase::Began, {10, 10});
    in.QueueTouch(1, TouchPhase::Began, {90, 90});
    engine.Step(1.0 / 60);
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    // No new event for the finger in this frame, so Began must give way to Stationary instead of
    // being reported twice.
    engine.Step(1.0 / 60);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.QueueTouch(0, TouchPhase::Ended, {20, 10});
    engine.Step(1.0 / 60);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).position, Vec2(20, 10));
    engine.Step(1.0 / 60);
    ASSERT_EQ(in.touchCount(), 1) << "an ended touch is gone on the next frame";
    // GetTouch takes a position in the list, not a finger id: once finger 0 is gone, index 0
    // refers to finger 1.
    EXPECT_EQ(in.GetTouch(0).fingerId, 1);

    // Pressed and released between two frames, the button reports both edges in the next one, yet
    // it is not held at the end of it. Code that polled GetMouseButton alone would miss this
    // click.
    in.QueueMouseButton(0, true, {5, 5});
    in.QueueMouseButton(0, false, {6, 5});
    engine.Step(1.0 / 60);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_FALSE(in.GetMouseButton(0));
    engine.Step(1.0 / 60);
    EXPECT_FALSE(in.GetMouseButtonDown(0));
}

// Accepted forms are six hex digits with alpha taken as 255, eight with alpha last (80 is 128),
// three where f stands for ff, and a known name. A wrong digit count, a non-hex digit, an unknown
// name and empty text give no colour, which differs from giving black.
TEST(Colors, HtmlColourStrings) {
    struct Case {
        const char* text;
        std::optional<Color> color;
    } cases[] = {
        {"#FF0000", Color{255, 0, 0, 255}}, {"#00ff0080", Color{0, 255, 0, 128}}, {"#fff", Color{255, 255, 255, 255}},
        {"red", Color{255, 0, 0, 255}},     {"#12345", std::nullopt},           {"#GG0000", std::nullopt},
        {"", std::nullopt},                 {"notacolour", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseHtmlColor(c.text), c.color) << c.text;
}

// A held button is drawn pressed (darker and a little smaller, its caption with it) for as long
// as the press stays over it; a button that cannot be pressed never is, and its caption fades.
TEST_F(EventSystemTest, AHeldButtonLooksPressedUntilReleasedOrLeftAndADisabledOneNever) {
    Button& ok = Scenes::MakeButton(*canvas, "Ok", "OK", {0, 100}, {200, 80}, Color::Rgb(0x30A46C));
    Button& off = Scenes::MakeButton(*canvas, "Off", "Off", {0, -100}, {200, 80}, Color::Rgb(0x30A46C));
    off.interactable = false;
    int clicks = 0;
    ok.AddListener([&clicks] { ++clicks; });
    DrawListBuilder builder;
    // Builds a fresh draw list and picks out one button's face and caption. The face is the
    // non-label item whose vertical centre is within 1 unit of the button's and which is wider
    // than 150; comparing centres works for the held state too, since the face shrinks about its
    // centre. The caption is found by its text, so the two buttons need different captions.
    auto look = [&](const char* name) {
        std::vector<DrawItem> list;
        builder.Build(engine, list);
        GameObject* button = canvas->FindChild(name);
        const std::string caption = button->FindChild("Text")->GetComponent<Text>()->text;
        DrawItem face, label;
        for (const DrawItem& item : list) {
            bool onButton = std::abs(item.bottomLeft.y + item.size.y / 2 - (480 + button->rect.anchoredPosition.y)) < 1;
            if (item.kind != DrawItem::Label && onButton && item.size.x > 150) face = item;
            if (item.kind == DrawItem::Label && item.key == caption) label = item;
        }
        return std::pair{face, label};
    };
    const auto [idleFace, idleLabel] = look("Ok");
    Input& in = engine.input();
    // The press is queued without its release, since a Tap would be over before the held look
    // could be drawn. The button centre is at 480 + 100 = 580.
    in.QueueMouseButton(0, true, Px({270, 580}));
    engine.Step(1.0 / 60);
    EXPECT_TRUE(ok.pressed());
    const auto [heldFace, heldLabel] = look("Ok");
    EXPECT_LT(heldFace.color.g, idleFace.color.g * 0.8) << "darker while held";
    EXPECT_LT(heldFace.size.x, idleFace.size.x) << "and a little smaller";
    EXPECT_NEAR(heldFace.bottomLeft.x + heldFace.size.x / 2, idleFace.bottomLeft.x + idleFace.size.x / 2, 0.01) << "about its centre";
    EXPECT_LT(heldLabel.fontSize, idleLabel.fontSize) << "the caption goes with it";

    // Ok covers y 540 to 620 and Off 340 to 420, so y = 300 is over neither.
    in.QueueMouseMove(Px({270, 300}));  // off the button, still held
    engine.Step(1.0 / 60);
    EXPECT_FALSE(ok.pressed()) << "a press dragged off the button no longer shows pressed";
    in.QueueMouseMove(Px({270, 585}));
    engine.Step(1.0 / 60);
    EXPECT_TRUE(ok.pressed()) << "and shows again when it comes back";
    // Leaving and coming back does not cancel the press: the release is on the button that was
    // pressed, so it counts as one click.
    in.QueueMouseButton(0, false, Px({270, 585}));
    engine.Step(1.0 / 60);
    EXPECT_FALSE(ok.pressed());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(look("Ok").first.color, idleFace.color) << "released, it looks as before";

    Headless::Tap(engine, Px({270, 380}));
    EXPECT_FALSE(off.pressed());
    const auto [offFace, offLabel] = look("Off");
    EXPECT_LT(offLabel.color.a, 200) << "a disabled button's caption is faded";
    EXPECT_LT(offFace.color.g, idleFace.color.g * 0.7) << "and its face greyed";
}

}  // namespace
