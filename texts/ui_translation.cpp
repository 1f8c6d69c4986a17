/*
 * Puts translated texts on the labels and buttons that a scene has assigned to UITranslation's
 * fields. Start() fills the three groups of widgets through the Fill overloads, which add the
 * current language and end in SetTranslatedText. Update() compares a remembered change count with
 * Translate's and runs Start() again when they differ, so a language switch reaches labels already
 * on screen. Widgets that are not assigned are skipped, so a scene can set just the fields it has.
 */
#include "texts/ui_translation.hpp"

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "texts/translate.hpp"

namespace Match3 {

// Works without a UITranslation, but does not look at the language setting: a caller that leaves
// out the language gets Bengali.
void SetTranslatedText(Text* label, const char* key, Language language) {
    if (!label) return;
    label->text = Translate::In(language, key);
    // Text and flag have to change together. If the flag stayed on after a switch from Bengali to
    // English, the Latin letters would be drawn as Bijoy text. The key is passed too, so the
    // answer can differ between texts of one language.
    label->legacyBengali = Translate::IsBijoy(language, key);
}

// Reads the preference store on each call and caches nothing, so a refill picks up the new
// setting.
Language UITranslation::language() const { return Translate::Current(gameObject().engine().prefs()); }

void UITranslation::Fill(const Ref<Text>& label, const char* key) const { SetTranslatedText(label.Get(), key, language()); }

void UITranslation::Fill(const Ref<Button>& button, const char* key) const {
    // The button is checked here because its object is needed for the search; a null label from
    // that search is dropped by SetTranslatedText.
    if (Button* b = button.Get()) SetTranslatedText(b->gameObject().GetComponentInChildren<Text>(), key, language());
}

void UITranslation::Start() {
    // The count is taken before filling, so a change arriving during the fill still differs from
    // it and leads to another fill.
    filled_ = Translate::changes();
    LoginUITranslation();
    UserAccountUITranslation();
    HelpUITranslation();
}

void UITranslation::Update() {
    // Costs one comparison per frame while nothing changes. If filled_ is 3 and the count moves to
    // 4, Start() refills the widgets and stores 4, so the next frame does nothing. Testing for
    // inequality also survives a wrap of the unsigned count.
    if (filled_ != Translate::changes()) Start();
}

// Calling one group method alone refills its widgets but leaves filled_ untouched, so Update()
// still does its full refill when due.
void UITranslation::LoginUITranslation() {
    Fill(infoWhoIsEligible, "login_info_who_is_eligible");
    Fill(infoLoginOrSignup, "login_info_login_or_signup");
}

// The field's type picks the overload: a Ref<Text> is filled directly, a Ref<Button> through its
// caption. Only captions are set here; the account number and payment account come from
// UserAccountData.
void UITranslation::UserAccountUITranslation() {
    Fill(userAccountLabelGameId, "user_account_label_game_id");
    Fill(userAccountLabelBkashNumber, "user_account_label_bkash_number");
    Fill(userAccountRedeemButton, "user_account_button_redeem");
    Fill(userAccountContactUsButton, "user_account_button_contact");
    Fill(userAccountUserTransactionsButton, "user_account_button_user_transactions");
    Fill(userAccountTransactionsButton, "user_account_button_transactions");
    Fill(userAccountRedeemConfirmTitle, "user_account_redeem_confirm_title");
    Fill(userAccountRedeemConfirmCheckData, "user_account_redeem_confirm_check_data");
    Fill(userAccountRedeemConfirmLabelChocoBeans, "user_account_redeem_confirm_label_choco_beans");
    Fill(userAccountRedeemConfirmLabelBkashNumber, "user_account_redeem_confirm_label_bkash_number");
    Fill(userAccountRedeemConfirmButtonConfirm, "user_account_redeem_confirm_button_confirm");
    Fill(userAccountRedeemConfirmButtonBack, "user_account_redeem_confirm_button_back");
    Fill(userAccountTransactionsTitle, "user_account_transactions_title");
    Fill(userAccountTransactionsIntro, "user_account_transactions_intro");
    Fill(userAccountUserTransactionsTitle, "user_account_user_transactions_title");
    Fill(userAccountUserTransactionsIntro, "user_account_user_transactions_intro");
}

// Questions and answers are separate labels with separate keys, the answer's key being the
// question's plus _answer.
void UITranslation::HelpUITranslation() {
    Fill(appInfoTitle, "help_app_info_title");
    Fill(appInfoHowToEarn, "help_app_info_how_to_earn");
    Fill(appInfoHowToEarnAnswer, "help_app_info_how_to_earn_answer");
    Fill(appInfoHowToWithdraw, "help_app_info_how_to_withdraw");
    Fill(appInfoHowToWithdrawAnswer, "help_app_info_how_to_withdraw_answer");
    Fill(appInfohelpCanUseVpn, "help_app_info_can_use_vpn");
    Fill(appInfohelpCanUseVpnAnswer, "help_app_info_can_use_vpn_answer");
    Fill(howToPlayTitle, "help_how_to_play_title");
    Fill(howToPlayDesc, "help_how_to_play_desc");
    Fill(faqHowToContct, "help_faq_how_to_contct");
    Fill(faqHowToContctAnswer, "help_faq_how_to_contct_answer");
    Fill(faqResetPassword, "help_faq_reset_password");
    Fill(faqResetPasswordAnswer, "help_faq_reset_password_answer");
    Fill(faqAppNotWorking, "help_faq_app_not_working");
    Fill(faqAppNotWorkingAnswer, "help_faq_app_not_working_answer");
}

}  // namespace Match3
