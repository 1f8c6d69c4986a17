/*
 * Supplies the Bengali half of the screens' own captions as an ordered list of key and text pairs,
 * built on the first call of Translate::ScreenEntries() and shared by later ones. Its keys repeat
 * those of the caption rows in Translate::English(), so a caption added, renamed or removed here
 * needs the same change there. The texts are in a legacy font encoding, not Unicode Bengali, which
 * is why SetTranslatedText sets a flag on the label along with the text.
 */
#include "texts/translate.hpp"

namespace Match3 {

// The Bengali of the captions that the screens lay out themselves (titles, buttons, row
// captions), in the Bijoy encoding like the rest of the table; their English is in
// translate_english.cpp.
const std::vector<std::pair<std::string, std::string>>& Translate::ScreenEntries() {
    // Raw literals with the delimiter tx keep every character as written, because in this encoding
    // punctuation and backslashes can be part of the text. The backslash in
    // transaction_row_payment_account, for example, would start an escape sequence in an ordinary
    // literal. A text ends only at a closing parenthesis followed by tx and a quote. Type new
    // texts in the same encoding and keep the file's character encoding when saving, or the wrong
    // glyphs appear. INT_NUMBER stays in Latin letters and occurs as often as in the English text:
    // twice in reward_popup_video_pays, once in settings_more_free_hearts.
    static const std::vector<std::pair<std::string, std::string>> entries = {
        {"button_close", R"tx(eÜ Kiæb)tx"},
        {"button_back", R"tx(wcQ‡b)tx"},
        {"busy_please_wait", R"tx(A‡c¶v Kiæb)tx"},
        {"login_caption_username", R"tx(BDRvi ‡bg)tx"},
        {"login_caption_password", R"tx(cvmIh়vW©)tx"},
        {"login_hint_min_chars", R"tx(Kgc‡¶ 8 A¶i)tx"},
        {"login_button_register", R"tx(‡iwR‡÷«kb)tx"},
        {"login_button_login", R"tx(jMBb)tx"},
        {"login_button_later", R"tx(c‡i)tx"},
        {"password_show", R"tx(‡`Lyb)tx"},
        {"password_hide", R"tx(jyKvb)tx"},
        {"user_account_title", R"tx(Avgvi GKvD›U)tx"},
        {"user_account_label_username", R"tx(BDRvi ‡bg)tx"},
        {"user_account_label_taka", R"tx(UvKv)tx"},
        {"user_account_button_sign_out", R"tx(mvBb AvDU)tx"},
        {"sign_out_busy", R"tx(GKwU KvR GLbI Pj‡Q| GKUy c‡i mvBb AvDU Kiæb|)tx"},
        {"user_account_sign_out_warning", R"tx(mvBb AvDU Ki‡j Avevi jMBb Ki‡Z cvmIh়vW© jvM‡e| cvmIh়vW©wU Aek¨B g‡b ivL‡eb|)tx"},
        {"transaction_row_id", R"tx(‡jb‡`b)tx"},
        {"transaction_row_points", R"tx(P‡Kvweb)tx"},
        {"transaction_row_amount", R"tx(UvKv)tx"},
        {"transaction_row_payment_account", R"tx(weKvk b¤\^i)tx"},
        {"transaction_row_sender", R"tx(‡c«iK)tx"},
        {"transaction_row_status", R"tx(÷¨vUvm)tx"},
        {"transaction_row_paid_on", R"tx(cwi‡kv‡ai ZvwiL)tx"},
        {"transactions_head_bkash", R"tx(weKvk)tx"},
        {"transactions_head_points", R"tx(P‡Kvweb)tx"},
        {"transactions_head_amount", R"tx(UvKv)tx"},
        {"transactions_head_date", R"tx(ZvwiL)tx"},
        {"transactions_none_yet", R"tx(GLbI ‡Kv‡bv D‡Ëvjb ‡bB)tx"},
        {"reward_popup_title", R"tx(P‡Kvweb!)tx"},
        {"reward_popup_granted", R"tx(Avcwb ‡c‡jb 0.05 P‡Kvweb| wfwWI ‡`L‡j AviI cv‡eb|)tx"},
        {"reward_popup_watch_video", R"tx(wfwWI ‡`Lyb)tx"},
        {"settings_title", R"tx(‡mwUsm)tx"},
        {"settings_sound", R"tx(mvDÛ B‡dKU)tx"},
        {"settings_music", R"tx(wgDwRK)tx"},
        {"settings_collect_choco_beans", R"tx(P‡Kvweb msM«n)tx"},
        {"settings_interest_based_ads", R"tx(AvM«nwfwËK weÁvcb)tx"},
        {"settings_rate_us", R"tx(‡iwUs w`b)tx"},
        {"settings_privacy", R"tx(‡MvcbxqZv)tx"},
        {"settings_language", R"tx(fvlv)tx"},
        {"language_name", R"tx(evsjv)tx"},
        {"video_on_its_way", R"tx(wfwWI ˆZwi n‡”Q...)tx"},
        {"reward_popup_video_pays", R"tx(wfwWI ‡`L‡j AviI INT_NUMBER ‡_‡K INT_NUMBER cv‡eb)tx"},
        {"settings_more_free_hearts", R"tx(AviI wd« nvU© +INT_NUMBER)tx"},
        {"link_not_opened", R"tx(‡Lvjv hvqwb| Avgv‡`i Kv‡Q B‡gj Kiæb:)tx"},
        {"help_hearts_title", R"tx(nvU© wK‡mi Rb¨?)tx"},
        {"help_hearts_answer", R"tx(wfwWI ‡`‡L nvU© cv‡eb| nvU© ‡Ljvq LiP nq bv Ges P‡Kvweb bq; KZ¸‡jv wfwWI ‡`‡L‡Qb Zv ‡`Lvq|)tx"},
        {"video_not_ready", R"tx(wfwWI GL‡bv ˆZwi nqwb| GKUy c‡i Avevi ‡Póv Kiæb|)tx"},
        {"user_account_payout_number_form", R"tx(weKvk b¤\^i 11 msL¨vi Ges 01 w`‡q ïiæ nq|)tx"},
        {"redeem_confirm_label_taka", R"tx(UvKv:)tx"},
    };
    // Unlike the English map, a vector keeps the rows in written order and does not drop a
    // repeated key, so uniqueness is up to whoever edits the list. It has no lookup by key either;
    // a reader has to walk the rows or build an index from them. The reference stays valid until
    // the program ends.
    return entries;
}

}  // namespace Match3
