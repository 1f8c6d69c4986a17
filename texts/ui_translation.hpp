#pragma once
// Match3::UITranslation: fills the static labels and button captions of the login, account and
// help screens from the text table when its scene starts, in the language setting, and again
// when the setting changes. A button's caption is the first text label on the button's object or
// its descendants.
#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"
#include "texts/translate.hpp"

namespace Match3 {

class UITranslation : public Component {
public:
    // login screen
    Ref<Text> infoWhoIsEligible;
    Ref<Text> infoLoginOrSignup;
    // help screen
    Ref<Text> appInfoTitle;
    Ref<Text> appInfoHowToEarn;
    Ref<Text> appInfoHowToEarnAnswer;
    Ref<Text> appInfoHowToWithdraw;
    Ref<Text> appInfoHowToWithdrawAnswer;
    Ref<Text> appInfohelpCanUseVpn;
    Ref<Text> appInfohelpCanUseVpnAnswer;
    Ref<Text> howToPlayTitle;
    Ref<Text> howToPlayDesc;
    Ref<Text> faqHowToContct;
    Ref<Text> faqHowToContctAnswer;
    Ref<Text> faqResetPassword;
    Ref<Text> faqResetPasswordAnswer;
    Ref<Text> faqAppNotWorking;
    Ref<Text> faqAppNotWorkingAnswer;
    // account screens
    Ref<Text> userAccountLabelGameId;
    Ref<Text> userAccountLabelBkashNumber;
    Ref<Button> userAccountRedeemButton;
    Ref<Button> userAccountContactUsButton;
    Ref<Button> userAccountUserTransactionsButton;
    Ref<Button> userAccountTransactionsButton;
    Ref<Text> userAccountRedeemConfirmTitle;
    Ref<Text> userAccountRedeemConfirmCheckData;
    Ref<Text> userAccountRedeemConfirmLabelChocoBeans;
    Ref<Text> userAccountRedeemConfirmLabelBkashNumber;
    Ref<Button> userAccountRedeemConfirmButtonConfirm;
    Ref<Button> userAccountRedeemConfirmButtonBack;
    Ref<Text> userAccountTransactionsTitle;
    Ref<Text> userAccountTransactionsIntro;
    Ref<Text> userAccountUserTransactionsTitle;
    Ref<Text> userAccountUserTransactionsIntro;

    void Start() override;
    /// Fills the labels anew after a change of the language setting.
    void Update() override;
    void LoginUITranslation();
    void UserAccountUITranslation();
    void HelpUITranslation();

private:
    void Fill(const Ref<Text>& label, const char* key) const;
    void Fill(const Ref<Button>& button, const char* key) const;
    Language language() const;
    unsigned filled_ = ~0u;
};

/// Sets a label to the table's text for `key` in `language`, marking Bijoy texts for the Bengali
/// renderer.
void SetTranslatedText(Text* label, const char* key, Language language = Language::Bengali);

}  // namespace Match3
