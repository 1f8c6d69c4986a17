#pragma once
// The interfaces a component implements to take the selection and the keyboard, or to be drawn
// pressed: the event system speaks to these, never to a widget by name.
#include <string>

class GameObject;

/// Takes typed text while its object is the selected one (an input field).
class TextInputHandler {
public:
    virtual ~TextInputHandler() = default;
    /// Whether typing reaches it now.
    virtual bool AcceptsText() const = 0;
    /// The selection came (shows the caret) or went (the edit ends).
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
    /// The current text, and its replacement after typing (once per run of typed keys).
    virtual const std::string& CurrentText() const = 0;
    virtual void OnTextChanged(const std::string& text) = 0;
    /// Where Tab moves the selection; may be null.
    virtual GameObject* NextSelectable() const = 0;
    /// Return, once the selection has gone.
    virtual void OnSubmit() = 0;
};

/// Drawn pressed while a press that began on it is held over it (a button).
class PressFeedback {
public:
    virtual ~PressFeedback() = default;
    /// Whether a press shows at all now.
    virtual bool ShowsPress() const = 0;
    virtual void SetPressed(bool pressed) = 0;
};
