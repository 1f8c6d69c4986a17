#pragma once
// The user-interface widgets: images, text labels, buttons and input fields. A panel is any object
// shown or hidden as a whole. Drawing belongs to the backend's renderer; these hold what it draws.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/focus_events.hpp"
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
/// Where a text cursor is drawn on a label: nowhere, before its text, or after it.
enum class TextCaret { None, Start, End };

/// A text label. `text` is UTF-8 or a legacy-encoded text that the renderer transcodes.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 28.0f;  // canvas units
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool legacyBengali = false;  // text is in the Bijoy encoding (transcoded when drawn)
    TextCaret caret = TextCaret::None;
    Color caretColor = Color::Rgb(0x222222);
};

/// A clickable control. Clicks run the listeners in order and make the button's object the
/// selected object; a button that is not interactable ignores clicks.
class Button : public Component, public PointerClickHandler, public PressFeedback {
public:
    bool interactable = true;
    Ref<Image> image;  // the button's own picture, may be empty
    std::vector<std::function<void()>> onClick;

    void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    /// What a click does; also the bot's and tests' way to press it.
    void Click();
    void OnPointerClick(const PointerEventData&) override { Click(); }
    /// Whether a press that began on this button is held over it now (drawn pressed). Kept by
    /// the event system.
    bool pressed() const { return pressed_; }
    void SetPressed(bool pressed) override { pressed_ = pressed; }
    bool ShowsPress() const override { return interactable; }

private:
    bool pressed_ = false;
};

/// A single-line text field. Typing goes to the selected field; Return submits and ends the edit,
/// Tab moves to `nextField`, selecting something else ends the edit. While selected it shows a
/// caret and its focus highlight; an empty field shows its hint (placeholder) in the hint colour.
class InputField : public Component, public PointerClickHandler, public TextInputHandler {
public:
    bool interactable = true;
    bool password = false;    // drawn as dots
    int characterLimit = 0;   // 0: none
    std::string placeholder;
    Color textColor = Color::Rgb(0x222222);         // typed text
    Color placeholderColor = Color::Rgb(0x8C8C96);  // the hint
    Ref<Text> textComponent;  // label that shows the text, may be empty
    ObjectRef focusHighlight; // shown while the field is selected, may be empty
    ObjectRef nextField;      // where Tab goes, may be empty
    std::vector<std::function<void(const std::string&)>> onValueChanged;
    std::vector<std::function<void(const std::string&)>> onEndEdit;
    std::vector<std::function<void(const std::string&)>> onSubmit;  // Return

    const std::string& text() const { return text_; }
    /// Sets the text (an ill-formed UTF-8 byte becomes U+FFFD); the value-changed listeners run
    /// when it differs from before.
    void SetText(const std::string& value);
    /// What the field shows: the text, dots for a password, or the placeholder.
    std::string DisplayText() const;
    void EndEdit();
    /// Return: runs the submit listeners (after the edit ended).
    void Submit();
    bool focused() const { return focused_; }
    /// Called by the event system when the field gains or loses the selection.
    void SetFocused(bool focused);
    void OnPointerClick(const PointerEventData&) override;
    void Awake() override { Refresh(); }
    // What the event system calls while the field is selected.
    bool AcceptsText() const override { return interactable; }
    void OnSelect() override { SetFocused(true); }
    void OnDeselect() override {
        SetFocused(false);
        EndEdit();
    }
    const std::string& CurrentText() const override { return text_; }
    void OnTextChanged(const std::string& text) override { SetText(text); }
    GameObject* NextSelectable() const override { return nextField.Get(); }
    void OnSubmit() override { Submit(); }
    /// Copies what the field shows into textComponent (done on every change).
    void Refresh();

private:
    std::string text_;
    bool focused_ = false;
};

// Ref<T> members are read through GameObject; every user of the widgets needs its definition.
#include "platform/engine/game_object.hpp"
