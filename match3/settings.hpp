#pragma once
// Match3::Settings: the difficulty screen with its three buttons "Easy", "Medium" and "Hard".
// The stored difficulty's button shows the selected check box and colour; a click stores the
// clicked button's difficulty and saves the preferences.
#include <string>

#include "platform/engine/component.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class Settings : public Component {
public:
    std::string sprite_checkbox;           // picture of an unselected difficulty button
    std::string sprite_checkbox_selected;  // picture of the selected one
    // The three buttons are set in the scene.
    Ref<Button> easyButton;
    Ref<Button> mediumButton;
    Ref<Button> hardButton;

    void Awake() override;
    void Start() override { SetupDifficultyCheckbox(); }
    void OnClickDifficultyButtons();

    Color checkboxColor() const { return checkbox_color; }
    Color checkboxColorSelected() const { return checkbox_color_selected; }

private:
    void SetupDifficultyCheckbox();
    void ResetButtons();
    void Mark(Button* button, bool selected);

    std::string checkbox_color_hex = "#877056";
    std::string checkbox_color_selected_hex = "#6d4600";
    Color checkbox_color;
    Color checkbox_color_selected;
};

}  // namespace Match3
