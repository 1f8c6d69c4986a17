/*
 * Runs the clicks of buttons and the editing of text fields. A click asks the event system for the
 * selection, and changes of text or focus go through Refresh to the label and highlight. Listener
 * lists are copied before they run, so a listener may change them.
 */
#include "platform/ui/widgets.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/system/utf8.hpp"
#include "platform/ui/event_system.hpp"

void Button::Click() {
    if (!interactable || !gameObject().activeInHierarchy()) return;
    gameObject().engine().events().SetSelected(gameObject().ref());
    auto listeners = onClick;  // a listener may change the list or destroy this button
    for (auto& fn : listeners) fn();
}

void InputField::SetText(const std::string& value) {
    // What a field holds is sent and stored as UTF-8: a byte that is not is replaced here.
    std::string v = Utf8::Repaired(value);
    // Cut after the repair, so the limit counts the text as it will be stored.
    if (characterLimit > 0) v = Utf8::Truncate(v, static_cast<std::size_t>(characterLimit));
    // Equal text ends here, so a listener that sets the same value again does not start another
    // round.
    if (v == text_) return;
    text_ = v;
    Refresh();
    auto listeners = onValueChanged;
    for (auto& fn : listeners) fn(text_);
}

std::string InputField::DisplayText() const {
    if (text_.empty()) return placeholder;
    if (!password) return text_;
    return std::string(Utf8::Length(text_), '*');
}

void InputField::Refresh() {
    if (Text* t = textComponent.Get()) {
        t->text = DisplayText();
        t->color = text_.empty() ? placeholderColor : textColor;
        // An empty field shows its placeholder, so the caret stands before the hint, not after it.
        t->caret = !focused_ ? TextCaret::None : text_.empty() ? TextCaret::Start : TextCaret::End;
        t->caretColor = textColor;
    }
    if (GameObject* h = focusHighlight.Get()) h->SetActive(focused_);
}

void InputField::SetFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    Refresh();
}

void InputField::EndEdit() {
    auto listeners = onEndEdit;
    for (auto& fn : listeners) fn(text_);
}

void InputField::Submit() {
    auto listeners = onSubmit;
    for (auto& fn : listeners) fn(text_);
}

void InputField::OnPointerClick(const PointerEventData&) {
    if (!interactable) return;
    gameObject().engine().events().SetSelected(gameObject().ref());
}
