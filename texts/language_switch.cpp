/*
 * Stores the other language on a click and logs it; any current language except Bengali leads to
 * Bengali. No label is touched here: ScreenText watches Translate::changes() itself.
 */
#include "texts/language_switch.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "texts/translate.hpp"

namespace Match3 {

void LanguageSwitch::OnClickLanguageButton() {
    PreferenceStore& prefs = gameObject().engine().prefs();
    Language now = Translate::Current(prefs) == Language::Bengali ? Language::English : Language::Bengali;
    Log::Info(std::string("Language: ") + (now == Language::English ? "en" : "bn"));
    Translate::SetCurrent(prefs, now);
}

}  // namespace Match3
