#include "account/password_reveal.hpp"

namespace Match3 {

void PasswordReveal::Awake() {
    if (InputField* f = field.Get())
        f->onValueChanged.push_back([this](const std::string&) {
            // A password the player types is theirs to keep hidden; one filled in for them is
            // shown again at the next start.
            if (!chosen_) SetShown(false);
        });
}

void PasswordReveal::Start() {
    InputField* f = field.Get();
    SetShown(f && !f->text().empty());
}

void PasswordReveal::Toggle() {
    bool show = !shown();
    chosen_ = show;
    SetShown(show);
}

bool PasswordReveal::shown() const {
    InputField* f = field.Get();
    return f && !f->password;
}

void PasswordReveal::SetShown(bool show) {
    if (InputField* f = field.Get()) {
        f->password = !show;
        f->Refresh();
    }
    if (Text* t = toggleLabel.Get()) t->text = show ? hideText : showText;
}

}  // namespace Match3
