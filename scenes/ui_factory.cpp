/*
 * Small factories that create a named object under a parent, place it, add its components and
 * return a reference for further adjustment. The larger widgets are composed from the panel and
 * label factories, so a change to those two reaches buttons, inputs, notes, modal panels and
 * scroll views. Modal panels and link notes start hidden and have to be activated by whoever uses
 * them.
 */
#include "scenes/ui_factory.hpp"

#include <memory>

#include "texts/screen_text.hpp"

#include "platform/ui/scroll_view.hpp"
#include "shell/modal_shade.hpp"

namespace Scenes {

GameObject& MakeCanvas(Engine& engine, const std::string& name) {
    GameObject& c = engine.CreateObject(name);
    c.rect.anchor = {0.0f, 0.0f};
    c.rect.pivot = {0.0f, 0.0f};
    // The size is read once, here; modal shades later copy it from the canvas, so it has to be set
    // before they are made.
    c.rect.size = engine.canvasSize();
    return c;
}

Image& MakePanel(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, Color color,
                 const std::string& sprite) {
    GameObject& o = parent.engine().CreateObject(name, &parent);
    o.rect.anchoredPosition = pos;
    o.rect.size = size;
    Image& img = o.AddComponent<Image>();
    img.color = color;
    img.sprite = sprite;
    return img;
}

Text& MakeLabel(GameObject& parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                float fontSize, Color color) {
    GameObject& o = parent.engine().CreateObject(name, &parent);
    o.rect.anchoredPosition = pos;
    o.rect.size = size;
    Text& t = o.AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

Button& MakeButton(GameObject& parent, const std::string& name, const std::string& caption, Vec2 pos, Vec2 size,
                   Color color) {
    Image& img = MakePanel(parent, name, pos, size, color, "button");
    Button& b = img.gameObject().AddComponent<Button>();
    b.image = &img;
    // The caption fills the button and its font follows the height: a 56 high button gets 25.2.
    MakeLabel(img.gameObject(), "Text", caption, {}, size, size.y * 0.45f);
    return b;
}

GameObject& MakeModalPanel(GameObject& canvas, const std::string& name, Vec2 size, Color windowColor) {
    // The shade covers the whole canvas and is the parent of the window, so activating the
    // returned object shows both.
    Image& shade = MakePanel(canvas, name, {}, canvas.rect.size, Color{0, 0, 0, 150}, "");
    shade.gameObject().AddComponent<ModalShade>();
    MakePanel(shade.gameObject(), "Window", {}, size, windowColor, "panel");
    shade.gameObject().SetActive(false);
    return shade.gameObject();
}

InputField& MakeInputField(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size,
                           const std::string& placeholder, bool password) {
    // The focus ring lies under the field and shows around it while the field is selected.
    Image& ring = MakePanel(parent, name + "Focus", pos, size + Vec2{10, 10}, Color::Rgb(0x3D8BFD), "field");
    ring.raycastTarget = false;
    Image& img = MakePanel(parent, name, pos, size, Color::White(), "field");
    InputField& f = img.gameObject().AddComponent<InputField>();
    f.placeholder = placeholder;
    f.password = password;
    f.focusHighlight = ring.gameObject().ref();
    // The text is 24 narrower than the field, 12 units on each side, so a 300 wide field has 276
    // for its text.
    Text& t = MakeLabel(img.gameObject(), "Text", "", {}, {size.x - 24.0f, size.y}, size.y * 0.45f, f.textColor);
    t.align = TextAlign::Left;
    f.textComponent = &t;
    // Comes last, once the placeholder, password flag and text component are all set.
    f.Refresh();
    return f;
}

// Builds a hidden note with a message and an address, and returns a callback that shows it for six
// seconds. The callback ignores its string argument. It holds the timer component by reference, so
// that component must outlive it.
std::function<void(const std::string&)> MakeLinkNote(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size,
                                                     const std::string& supportEmail, Component& timer) {
    constexpr double kShownSeconds = 6.0;
    const Color ink = Color::Rgb(0x5A3A12);
    Image& note = MakePanel(parent, name, pos, size, Color::Rgb(0xFFE9B8), "panel");
    note.raycastTarget = false;
    Match3::ShowTranslated(MakeLabel(note.gameObject(), "Text", "", {0, size.y * 0.2f}, {size.x - 20, size.y * 0.45f},
                                     18, ink),
                           "link_not_opened");
    // With a note 100 high, the message spans 42.5 to -2.5 and the address -5 to -45, so they do
    // not overlap at any height.
    Text& address = MakeLabel(note.gameObject(), "Address", supportEmail, {0, -size.y * 0.25f},
                              {size.x - 20, size.y * 0.4f}, 22, Color::Rgb(0x1F5FBF));
    address.bold = true;
    note.gameObject().SetActive(false);
    ObjectRef ref = note.gameObject().ref();
    // Shared by every copy of the callback and by the pending hide action, so all see the same
    // timer; zero means none is running.
    auto hideTimer = std::make_shared<TimerId>(0);
    return [ref, &timer, hideTimer](const std::string&) {
        GameObject* n = ref.Get();
        // The note may have been destroyed since the callback was made; in that case the timer is
        // left untouched.
        if (!n) return;
        n->SetActive(true);
        // Restarts the countdown: shown at 0 s and again at 4 s, the note hides at 10 s, not at 6
        // s.
        if (*hideTimer) timer.CancelInvoke(*hideTimer);
        *hideTimer = timer.Invoke(kShownSeconds, [ref, hideTimer] {
            *hideTimer = 0;
            if (GameObject* shown = ref.Get()) shown->SetActive(false);
        });
    };
}

ScrollView& MakeScrollView(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, GameObject*& content) {
    Image& viewport = MakePanel(parent, name, pos, size, Color{255, 255, 255, 90}, "");
    ScrollView& scroll = viewport.gameObject().AddComponent<ScrollView>();
    GameObject& body = parent.engine().CreateObject(name + "Content", &viewport.gameObject());
    // The content starts as large as the viewport; the caller receives it through the reference
    // parameter and puts its rows there.
    body.rect.size = {size.x, size.y};
    scroll.content = body.ref();
    content = &body;
    return scroll;
}

}  // namespace Scenes
