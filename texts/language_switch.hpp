#pragma once
// Match3::LanguageSwitch: the settings screen's language button. A click turns the screens from
// Bengali to English or back (the preference "MATCH3_LANGUAGE"); every shown text follows on the
// next frame. The button's caption names the language in use, in that language.
#include "platform/engine/component.hpp"

namespace Match3 {

class LanguageSwitch : public Component {
public:
    void OnClickLanguageButton();
};

}  // namespace Match3
