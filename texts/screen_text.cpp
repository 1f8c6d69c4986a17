/*
 * Fills a label from the text table and remembers in shown_ which state of Translate::changes() it
 * was filled for.
 */
#include "texts/screen_text.hpp"

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

void ScreenText::Apply() {
    // Recorded before the early return, so that an object without a label or key is not retried on
    // every frame.
    shown_ = Translate::changes();
    Text* label = gameObject().GetComponent<Text>();
    if (!label || key.empty()) return;
    Language language = Translate::Current(gameObject().engine().prefs());
    label->text = Translate::In(language, key);
    const std::string placeholder = "INT_NUMBER";
    // The search resumes at the last replacement. Surplus numbers are ignored, surplus
    // placeholders stay.
    std::size_t at = 0;
    for (long long n : numbers) {
        at = label->text.find(placeholder, at);
        if (at == std::string::npos) break;
        label->text.replace(at, placeholder.size(), std::to_string(n));
    }
    label->legacyBengali = Translate::IsBijoy(language, key);
}

ScreenText& ShowTranslated(Text& label, const std::string& key) {
    auto* screenText = label.gameObject().GetComponent<ScreenText>();
    if (!screenText) screenText = &label.gameObject().AddComponent<ScreenText>();
    screenText->key = key;
    // Numbers set after this call need another Apply, as Update refills only when changes() moves.
    screenText->Apply();
    return *screenText;
}

ScreenText* ShowTranslatedCaption(GameObject& button, const std::string& key) {
    Text* caption = button.GetComponentInChildren<Text>();
    return caption ? &ShowTranslated(*caption, key) : nullptr;
}

}  // namespace Match3
