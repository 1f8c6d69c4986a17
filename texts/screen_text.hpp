#pragma once
// Match3::ScreenText: keeps its object's label in the screens' language. The label shows the
// text table's text for `key` in the language setting, marked for the Bengali renderer when it
// is a Bijoy text, and follows a change of the setting on the next frame it is shown.
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "texts/translate.hpp"

class Text;

namespace Match3 {

class ScreenText : public Component {
public:
    std::string key;  // a key of the text table
    std::vector<long long> numbers;  // put in place of the text's "INT_NUMBER"s, in order

    void OnEnable() override { Apply(); }
    void Update() override {
        if (shown_ != Translate::changes()) Apply();
    }
    /// Fills the label now.
    void Apply();

private:
    unsigned shown_ = ~0u;
};

/// Puts a ScreenText for `key` on the label's object and fills the label now.
ScreenText& ShowTranslated(Text& label, const std::string& key);
/// The same for a button's caption, the first label on the button's object or below it.
ScreenText* ShowTranslatedCaption(GameObject& button, const std::string& key);

}  // namespace Match3
