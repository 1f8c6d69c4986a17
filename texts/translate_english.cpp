/*
 * Holds the app's English texts in one hash map from key to text, built on the first call of
 * Translate::English() and handed out by reference on later calls. Screens don't carry the wording
 * themselves: UITranslation, for one, passes such a key to Translate::In and puts the returned
 * text on a label. A key is therefore a contract between this table and its callers, while the
 * text beside it can be reworded freely. Rows from button_close to redeem_confirm_label_taka have
 * their Bengali counterpart in Translate::ScreenEntries; the five after them, from
 * credit_daily_limit on, have no row there.
 */
#include "texts/translate.hpp"

namespace Match3 {

// The English column of the table: a text for every key, the messages' and account screens'
// (Entries) and the screens' own captions (ScreenEntries).
const std::unordered_map<std::string, std::string>& Translate::English() {
    // Keys match character for character, so help_faq_how_to_contct must be spelled here exactly
    // as UITranslation passes it. Give each key one row: a map keeps a single entry per key, and
    // which of two equal keys survives is not specified. Neighbouring literals are joined with
    // nothing between them, so a text split over lines needs its space before the closing quote:
    // "If it keeps " and "happening" give "If it keeps happening". INT_NUMBER stands in the table
    // as plain text, twice in reward_popup_video_pays; keep it when rewording. Other numbers, such
    // as 8 characters or 0.05 beans, are fixed wording and don't follow the code.
    static const std::unordered_map<std::string, std::string> map = {
        {"sign_in_empty_field_username", "Enter a user name."},
        {"sign_in_empty_field_password", "Enter a password."},
        {"sign_in_min_char_username", "The user name must have at least 8 characters."},
        {"sign_in_min_char_password", "The password must have at least 8 characters."},
        {"error_unknown", "A problem with the internet or the server occurred. Try again a little later. If it keeps "
                          "happening, check your internet connection or update the app from Google Play."},
        {"sign_in_username_taken", "This user name has already been taken."},
        {"sign_in_wrong_user", "The user name or the password is not correct."},
        {"user_payment_data_changed", "The information has been changed."},
        {"min_redeem_point", "At least INT_NUMBER choco beans are needed to redeem."},
        {"min_redeem_point_sync_problem", "Collect 50 to 100 more choco beans, then try to redeem again; it will surely "
                                          "work. Thank you."},
        {"bkash_account_invalid", "Enter your bKash account number."},
        {"redeem_success_messege", "Your choco-bean redemption request has reached us. It can take 3 to 21 working days "
                                   "to complete; please be patient until then. When it is complete, encourage us with "
                                   "a 5-star rating. Thank you."},
        {"rewarded_video_loading", "The video is being prepared. Please wait a little..."},
        {"login_info_who_is_eligible", "Collect yummy yummy choco beans while matching jewels. Choco bean collection is "
                                       "open to all, however choco bean redemption is currently available only for "
                                       "Bangladeshi citizens."},
        {"login_info_login_or_signup", "New here? Register with a user name and password of your choice. Played before? "
                                       "Log in with your earlier ones. Remember them for later, or keep them in a safe "
                                       "place."},
        {"user_account_label_game_id", "Game ID"},
        {"user_account_label_bkash_number", "bKash account number"},
        {"user_account_button_redeem", "Redeem"},
        {"user_account_button_contact", "Contact us"},
        {"user_account_button_user_transactions", "My redemptions"},
        {"user_account_button_transactions", "Recent redemptions"},
        {"user_account_redeem_confirm_title", "Choco-bean redemption"},
        {"user_account_redeem_confirm_check_data", "Check the information below once more and press Confirm to redeem "
                                                   "your choco beans."},
        {"user_account_redeem_confirm_label_choco_beans", "Choco beans:"},
        {"user_account_redeem_confirm_label_bkash_number", "bKash number:"},
        {"user_account_redeem_confirm_button_confirm", "Confirm"},
        {"user_account_redeem_confirm_button_back", "Back"},
        {"user_account_transactions_title", "Recent redemptions"},
        {"user_account_transactions_intro", "Some of the players' redemptions, shown here as proof."},
        {"user_account_user_transactions_title", "My redemptions"},
        {"user_account_user_transactions_intro", "Your redemptions, with the payment status of each."},
        {"payment_status_paid", "Paid"},
        {"payment_status_pending", "Pending"},
        {"payment_status_not_eligible", "Not eligible"},
        {"payment_account_brac", "BRAC Bank"},
        {"help_app_info_title", "Earning money"},
        {"help_app_info_how_to_earn", "How do you earn money with this app?"},
        {"help_app_info_how_to_earn_answer", "Playing the game earns choco beans; redeeming them pays money straight "
                                             "into your bKash account."},
        {"help_app_info_how_to_withdraw", "How do you redeem choco beans?"},
        {"help_app_info_how_to_withdraw_answer", "Tap the person icon at the top right, then 'Redeem', and last "
                                                 "'Confirm'."},
        {"help_app_info_can_use_vpn", "May a VPN be used while playing?"},
        {"help_app_info_can_use_vpn_answer", "No. With a VPN you will not be paid."},
        {"help_how_to_play_title", "How do you play the game?"},
        {"help_how_to_play_desc", "Line up three or more jewels of one colour. When a jewel lies above, below, right or "
                                  "left of two others of its colour, press it and swipe it next to them."},
        {"help_faq_how_to_contct", "How do you contact us?"},
        {"help_faq_how_to_contct_answer", "Tap the person icon at the top right, then 'Contact us', and send us an "
                                          "e-mail."},
        {"help_faq_reset_password", "How do I reset my password or delete my account?"},
        {"help_faq_reset_password_answer", "To reset the password or delete the account, contact us by e-mail."},
        {"help_faq_app_not_working", "Why has the app suddenly stopped working?"},
        {"help_faq_app_not_working_answer", "If a problem keeps coming back, update the app from Google Play; if that "
                                            "does not solve it, contact us by e-mail."},
        // the screens' own captions
        {"button_close", "Close"},
        {"button_back", "Back"},
        {"busy_please_wait", "Please wait"},
        {"login_caption_username", "User name"},
        {"login_caption_password", "Password"},
        {"login_hint_min_chars", "8 or more characters"},
        {"login_button_register", "Register"},
        {"login_button_login", "Log in"},
        {"login_button_later", "Later"},
        {"password_show", "Show"},
        {"password_hide", "Hide"},
        {"user_account_title", "My account"},
        {"user_account_label_username", "User name"},
        {"user_account_label_taka", "taka"},
        {"user_account_button_sign_out", "Sign out"},
        {"sign_out_busy", "A request is still under way. Sign out in a moment."},
        {"user_account_sign_out_warning", "After signing out you need your password to log in again. Keep it safe."},
        {"transaction_row_id", "Transaction"},
        {"transaction_row_points", "Choco beans"},
        {"transaction_row_amount", "Taka"},
        {"transaction_row_payment_account", "bKash number"},
        {"transaction_row_sender", "Paid from"},
        {"transaction_row_status", "Status"},
        {"transaction_row_paid_on", "Paid on"},
        {"transactions_head_bkash", "bKash"},
        {"transactions_head_points", "Beans"},
        {"transactions_head_amount", "Taka"},
        {"transactions_head_date", "Date"},
        {"transactions_none_yet", "No redemptions yet"},
        {"reward_popup_title", "Choco beans!"},
        {"reward_popup_granted", "+0.05 choco beans for you now"},
        {"reward_popup_watch_video", "Watch a video"},
        {"settings_title", "Settings"},
        {"settings_sound", "Sound effects"},
        {"settings_music", "Music"},
        {"settings_collect_choco_beans", "Collect choco beans"},
        {"settings_interest_based_ads", "Interest-based ads"},
        {"settings_rate_us", "Rate us"},
        {"settings_privacy", "Privacy"},
        {"settings_language", "Language"},
        {"language_name", "English"},
        {"video_on_its_way", "A video is on its way..."},
        {"reward_popup_video_pays", "A video earns INT_NUMBER to INT_NUMBER more"},
        {"settings_more_free_hearts", "More free hearts +INT_NUMBER"},
        {"link_not_opened", "Could not open it: no browser or mail program here. Write to us at:"},
        {"help_hearts_title", "What are hearts for?"},
        {"help_hearts_answer", "Watch a video (\"Free hearts +10\") to get hearts. They are not spent in the game and "
                               "are not choco beans: they count the videos you have watched."},
        {"video_not_ready", "The video is not ready yet. Try again soon."},
        {"user_account_payout_number_form", "A bKash number has 11 digits and starts with 01"},
        {"redeem_confirm_label_taka", "Taka:"},
        {"credit_daily_limit", "Today's choco beans have reached their limit. Try again tomorrow."},
        {"credit_request_limit", "That many choco beans cannot be sent at once. The rest will be sent later."},
        {"redeem_payout_number_daily_limit", "No more redemptions to this bKash number today. Try again tomorrow."},
        {"account_unknown", "Your account was not found. Please log in again."},
        {"sign_in_throttled", "A wrong password was entered many times. Try again a little later."},
    };
    // The caller gets the map itself, not a copy. Being a function-local static, it is built once
    // even if several threads make the first call together, and it lives until the program ends.
    // Being const, it never changes after that, so references to its texts stay valid just as
    // long. A const map has no operator[], which would insert an empty text for an unknown key: a
    // reader has to use find(), which returns end() for a missing key, or at(), which throws.
    return map;
}

}  // namespace Match3
