#pragma once
// The user-interface widgets: images, text labels, buttons and input fields. A panel is any object
// shown or hidden as a whole. Drawing belongs to the backend's renderer; these hold what it draws.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/pointer_events.hpp"

/// Something drawn; a raycast target catches pointer presses over its rectangle.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
};

/// A picture: a sprite name that the renderer resolves (procedural art), tinted by color.
class Image : public Graphic {
public:
    std::string sprite;  // empty: a plain rectangle of color
};

enum class TextAlign { Left, Center, Right };

/// A text label. `text` is UTF-8 or a legacy-encoded text that the renderer transcodes.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 28.0f;  // canvas units
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool legacyBengali = false;  // text is in the Bijoy encoding (transcoded when drawn)
};

/// A clickable control. Clicks run the listeners in order and make the button's object the
/// selected object; a button that is not interactable ignores clicks.
class Button : public Component, public PointerClickHandler {
public:
    bool interactable = true;
    Ref<Image> image;  // the button's own picture, may be empty
    std::vector<std::function<void()>> onClick;

    void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    /// What a click does; also the bot's and tests' way to press it.
    void Click();
    void OnPointerClick(const PointerEventData&) override { Click(); }
};

/// A single-line text field. Typing goes to the selected field; Return or selecting something
/// else ends the edit.
class InputField : public Component, public PointerClickHandler {
public:
    bool interactable = true;
    bool password = false;    // drawn as dots
    int characterLimit = 0;   // 0: none
    std::string placeholder;
    Ref<Text> textComponent;  // label that shows the text, may be empty
    std::vector<std::function<void(const std::string&)>> onValueChanged;
    std::vector<std::function<void(const std::string&)>> onEndEdit;

    const std::string& text() const { return text_; }
    /// Sets the text; the value-changed listeners run when it differs from before.
    void SetText(const std::string& value);
    /// What the field shows: the text, dots for a password, or the placeholder.
    std::string DisplayText() const;
    void EndEdit();
    void OnPointerClick(const PointerEventData&) override;
    void Awake() override { Refresh(); }
    /// Copies what the field shows into textComponent (done on every change).
    void Refresh();

private:
    std::string text_;
};

// Ref<T> members are read through GameObject; every user of the widgets needs its definition.
#include "platform/engine/game_object.hpp"
