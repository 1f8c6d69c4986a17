/*
 * Marks the button of the stored difficulty and stores a new one on a click. Awake must run before
 * the first marking, since it turns the hex strings into the colours that Mark puts on the labels.
 * Start and the click handler both clear all three buttons before marking one, so an earlier
 * choice does not stay marked.
 */
#include "match3/settings.hpp"

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/event_system.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

void Settings::Awake() {
    checkbox_color = ParseHtmlColor(checkbox_color_hex).value_or(Color::Black());
    checkbox_color_selected = ParseHtmlColor(checkbox_color_selected_hex).value_or(Color::Black());
}

void Settings::Mark(Button* button, bool selected) {
    if (!button) return;
    if (Image* img = button->image.Get()) img->sprite = selected ? sprite_checkbox_selected : sprite_checkbox;
    if (Text* label = button->gameObject().GetComponentInChildren<Text>())
        label->color = selected ? checkbox_color_selected : checkbox_color;
}

void Settings::ResetButtons() {
    for (Button* b : {easyButton.Get(), mediumButton.Get(), hardButton.Get()}) Mark(b, false);
}

void Settings::SetupDifficultyCheckbox() {
    int difficulty = gameObject().engine().prefs().GetInt(PrefKeys::kDifficulty);
    ResetButtons();
    // A stored value other than 2 or 3 marks the easy button.
    Mark(difficulty == 3 ? hardButton.Get() : difficulty == 2 ? mediumButton.Get() : easyButton.Get(), true);
}

void Settings::OnClickDifficultyButtons() {
    Engine& engine = gameObject().engine();
    ResetButtons();
    // The handler is not told which button was clicked, so it goes by the name of the selected
    // object. With no selection or another name, the stored value stays as it was.
    GameObject* selected = engine.events().selected().Get();
    std::string name = selected ? selected->name : std::string();
    PreferenceStore& prefs = engine.prefs();
    if (name == "Easy") {
        prefs.SetInt(PrefKeys::kDifficulty, 1);
        Mark(easyButton.Get(), true);
    } else if (name == "Medium") {
        prefs.SetInt(PrefKeys::kDifficulty, 2);
        Mark(mediumButton.Get(), true);
    } else if (name == "Hard") {
        prefs.SetInt(PrefKeys::kDifficulty, 3);
        Mark(hardButton.Get(), true);
    }
    prefs.Save();
}

}  // namespace Match3
