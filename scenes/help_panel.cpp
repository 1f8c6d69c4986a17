/*
 * Builds the help panel as a column of labels in a scroll view and ties its opening and closing to
 * one toggler. Most labels start empty and are handed to the UITranslation through its own fields;
 * the two about hearts are bound to text keys directly. The caller gets the panel back so that it
 * can register it with the back key.
 */
#include "scenes/help_panel.hpp"

#include "platform/ui/scroll_view.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/ui_toggler.hpp"
#include "texts/screen_text.hpp"
#include "texts/ui_translation.hpp"

namespace Scenes {

namespace {
const Color kInk = Color::Rgb(0x5A3A12);
const Color kPurple = Color::Rgb(0x8E5BD6);
}  // namespace

GameObject& AddHelpPanel(GameObject& canvas, Match3::UITranslation& translation, Button& opener) {
    GameObject& help = MakeModalPanel(canvas, "HelpPanel", {500, 840});
    GameObject& window = *help.FindChild("Window");
    GameObject* content = nullptr;
    // Inset from the frame by more than its rounded corners reach in, so its square corners stay inside.
    ScrollView& scroll = MakeScrollView(window, "HelpScroll", {0, 28}, {456, 736}, content);
    scroll.spacing = 4;
    struct Field {
        Ref<Text>* field;
        const char* name;
        float height, size;
        bool bold;
    };
    Match3::UITranslation& t = translation;
    // Each row pairs the address of a translation field with its label's look, so a new text needs
    // a field there and a row here. The row order is the order in which labels are added to the
    // content. With the hearts labels the heights add up to 1100 against a view of 736, hence the
    // scrolling.
    const Field fields[] = {
        {&t.appInfoTitle, "AppInfoTitle", 50, 34, true},
        {&t.howToPlayTitle, "HowToPlayTitle", 40, 24, true},
        {&t.howToPlayDesc, "HowToPlayDesc", 150, 19, false},
        {&t.appInfoHowToEarn, "HowToEarn", 40, 24, true},
        {&t.appInfoHowToEarnAnswer, "HowToEarnAnswer", 80, 19, false},
        {&t.appInfoHowToWithdraw, "HowToWithdraw", 40, 24, true},
        {&t.appInfoHowToWithdrawAnswer, "HowToWithdrawAnswer", 110, 19, false},
        {&t.appInfohelpCanUseVpn, "CanUseVpn", 40, 24, true},
        {&t.appInfohelpCanUseVpnAnswer, "CanUseVpnAnswer", 40, 19, false},
        {&t.faqHowToContct, "HowToContact", 40, 24, true},
        {&t.faqHowToContctAnswer, "HowToContactAnswer", 80, 19, false},
        {&t.faqResetPassword, "ResetPassword", 60, 24, true},
        {&t.faqResetPasswordAnswer, "ResetPasswordAnswer", 60, 19, false},
        {&t.faqAppNotWorking, "AppNotWorking", 40, 24, true},
        {&t.faqAppNotWorkingAnswer, "AppNotWorkingAnswer", 110, 19, false},
    };
    for (const Field& f : fields) {
        Text& label = MakeLabel(*content, f.name, "", {}, {450, f.height}, f.size, kInk);
        label.bold = f.bold;
        *f.field = &label;
    }
    // Hearts are collected and never spent: the help says what they are.
    Text& heartsTitle = MakeLabel(*content, "HeartsTitle", "", {}, {450, 40}, 24, kInk);
    heartsTitle.bold = true;
    Match3::ShowTranslated(heartsTitle, "help_hearts_title");
    Match3::ShowTranslated(MakeLabel(*content, "HeartsAnswer", "", {}, {450, 80}, 19, kInk), "help_hearts_answer");
    // The button's top edge is at -352 and the scroll view ends at -340, which leaves a gap of 12.
    Button& close = MakeButton(window, "CloseButton", "Close", {0, -380}, {200, 56}, kPurple);
    Match3::ShowTranslatedCaption(close.gameObject(), "button_close");
    // The toggler sits on the opener, not on the panel it hides; BuildMatch3 looks it up there for
    // the back key.
    auto& toggler = opener.gameObject().AddComponent<Match3::UIToggler>();
    toggler.theUI = help.ref();
    opener.AddListener([&toggler] { toggler.show(); });
    close.AddListener([&toggler] { toggler.hide(); });
    return help;
}

}  // namespace Scenes
