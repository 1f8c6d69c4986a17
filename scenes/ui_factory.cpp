#include "scenes/ui_factory.hpp"

#include "shell/modal_shade.hpp"

namespace Scenes {

GameObject& MakeCanvas(Engine& engine, const std::string& name) {
    GameObject& c = engine.CreateObject(name);
    c.rect.anchor = {0.0f, 0.0f};
    c.rect.pivot = {0.0f, 0.0f};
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
    MakeLabel(img.gameObject(), "Text", caption, {}, size, size.y * 0.45f);
    return b;
}

GameObject& MakeModalPanel(GameObject& canvas, const std::string& name, Vec2 size, Color windowColor) {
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
    Text& t = MakeLabel(img.gameObject(), "Text", "", {}, {size.x - 24.0f, size.y}, size.y * 0.45f, f.textColor);
    t.align = TextAlign::Left;
    f.textComponent = &t;
    f.Refresh();
    return f;
}

}  // namespace Scenes
