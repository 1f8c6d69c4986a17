#pragma once
// Match3::PasswordReveal: the show/hide control of the login panel's password field. A password
// the game filled in is shown in clear, so that the player can read it and keep it; typing one's
// own masks it again, and the control switches between shown and hidden at any time.
#include <string>

#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class PasswordReveal : public Component {
public:
    Ref<InputField> field;   // the password field (scene)
    Ref<Text> toggleLabel;   // the control's caption (scene)
    std::string showText = "Show";
    std::string hideText = "Hide";

    void Awake() override;
    /// Shows the filled-in password; runs after the bootstrap has filled the field.
    void Start() override;
    /// The control's click: shown becomes hidden and the other way round.
    void Toggle();
    bool shown() const;

private:
    void SetShown(bool shown);
    bool chosen_ = false;  // the player asked to see the password: typing does not hide it
};

}  // namespace Match3
