/*
 * Keeps the key-to-text table in two shapes made from one list. Entries() owns the list in table
 * order; the map text is filled from it during static initialisation and serves lookups by key.
 * WithNumber reads the map and puts a number into its own copy of the text, while IsBengali
 * answers from the key alone. A new text is therefore added to the list only and reaches the map
 * by itself, and nothing here changes either one once it is built.
 */
#include "texts/translate.hpp"

namespace Match3 {

// The texts are stored as the screens' Bijoy fonts expect them (a legacy Bengali encoding in
// Latin code points), never converted; only what is drawn is transcoded (texts/bijoy.hpp).
// "login_info_who_is_eligible" is the one English text.
const std::vector<std::pair<std::string, std::string>>& Translate::Entries() {
    // A function-local static is built on the first call, so the map's initialiser, which calls
    // this function, finds the full list whatever the order in which static objects are built. The
    // raw literals keep a backslash as it stands, as in b¤\^i, and may contain a plain closing
    // parenthesis, as the text of redeem_success_messege does; only the full closing sequence with
    // tx and the quote ends one. In the Bijoy texts a Latin letter stands for a Bengali one, so
    // even a change of case can alter what is drawn.
    static const std::vector<std::pair<std::string, std::string>> entries = {
        {"sign_in_empty_field_username", R"tx(BDRvi ‡bg wjLyb|)tx"},
        {"sign_in_empty_field_password", R"tx(cvmIh়vW© wjLyb|)tx"},
        {"sign_in_min_char_username", R"tx(BDRvi ‡bg Kgc‡¶ 8 A¶‡ii n‡Z n‡e|)tx"},
        {"sign_in_min_char_password", R"tx(cvmIh়vW© Kgc‡¶ 8 A¶‡ii n‡Z n‡e|)tx"},
        {"error_unknown", R"tx(B›Uvi‡bU A_ev mvf©v‡i mgm¨v n‡q‡Q| GKUy c‡i Avevi ‡Póv Kiæb| evievi GKB mgm¨v ‡`Lv w`‡j Avcbvi B›Uvi‡bU ms‡hvM wVK Av‡Q wKbv ‡`‡L wbb A_ev ¸Mj ‡cø ‡_‡K A¨vcwU Avc‡WU Kiæb|)tx"},
        {"sign_in_username_taken", R"tx(GB BDRvi ‡bgwU ‡bIqv n‡q wM‡q‡Q|)tx"},
        {"sign_in_wrong_user", R"tx(BDRvi ‡bg A_ev cvmIh়vW© mwVK bv|)tx"},
        {"user_payment_data_changed", R"tx(Z_¨ cwieZ©b Kiv n‡q‡Q|)tx"},
        {"min_redeem_point", R"tx(D‡Ëvjb Ki‡Z Kgc‡¶ INT_NUMBER P‡Kvweb jvM‡e|)tx"},
        {"min_redeem_point_sync_problem", R"tx(Avvcwb Avi 50 ‡_‡K 100 P‡Kvweb c‡q›U ‡ewk msM«n Kiæb Zvici D‡Ëvjb Kivi ‡Póv Kiæb Aek¨B Aek¨B n‡e| ab¨ev`|)tx"},
        {"bkash_account_invalid", R"tx(Avcbvi weKvk GKvD›U b¤\^iwU wjLyb|)tx"},
        {"redeem_success_messege", R"tx(Avcbvi P‡Kvweb D‡Ëvj‡bi Av‡e`bwU Avgv‡`i nv‡Z G‡m ‡cŠ‡Q‡P| GUv m¤ú~Y© n‡Z 3 ‡_‡K 21 w`b (Kg©w`em) mgq jvM‡Z cv‡i| ZZw`b ch©šÍ Avcbv‡K Aek¨B Aek¨B ‰ah© a‡i _vK‡Z n‡e| Avi Av‡e`bwU m¤ú~Y© n‡j GKUv 5 ÷vi ‡iwUs w`‡q Avgv‡`i‡K Drmvn w`‡eb| ab¨ev`|)tx"},
        {"rewarded_video_loading", R"tx(weÁvcbwU c«¯ÍyZ Kiv n‡”Q| GKUy A‡c¶v Kiæb...)tx"},
        {"login_info_who_is_eligible", R"tx(Collect yummy yummy choco beans while matching jewels. Choco bean collection is open to all, however choco bean redemption is currently available only for Bangladeshi citizens.)tx"},
        {"login_info_login_or_signup", R"tx(Avcwb bZyb m`m¨ n‡j cQ‡›`i  BDRvi ‡bg I cvmIh়vW© w`‡q ‡iwR‡÷«kb Kiæb  Avi cyivZb  m`m¨ n‡j Av‡Mi BDRvi ‡bg I cvmIh়vW© w`‡q jMBb Kiæb| cieZ©x‡Z jMB‡bi Rb¨ BDRvi ‡bg I cvmIh়vW© Aek¨B g‡b ivL‡eb A_ev ‡Mvcb RvqMvq msi¶Y K‡i ivL‡eb|)tx"},
        {"user_account_label_game_id", R"tx(‡Mg AvBwW)tx"},
        {"user_account_label_bkash_number", R"tx(weKvk GKvD›U b¤\^i)tx"},
        {"user_account_button_redeem", R"tx(D‡Ëvjb Kiæb)tx"},
        {"user_account_button_contact", R"tx(‡hvMv‡hvM Kiæb)tx"},
        {"user_account_button_user_transactions", R"tx(Avgvi D‡Ëvjb¸‡jv)tx"},
        {"user_account_button_transactions", R"tx(mv¤ú«wZK D‡Ëvjb¸‡jv)tx"},
        {"user_account_redeem_confirm_title", R"tx(P‡Kvweb D‡Ëvjb)tx"},
        {"user_account_redeem_confirm_check_data", R"tx(P‡Kvweb D‡Ëvj‡bi Rb¨ wb‡Pi ‡`Iqv Z_¨wU Av‡iKevi hvPvB K‡i wbb Ges wbwðZ Kiæb evU‡b wK¬K Kiæb|)tx"},
        {"user_account_redeem_confirm_label_choco_beans", R"tx(P‡Kvweb:)tx"},
        {"user_account_redeem_confirm_label_bkash_number", R"tx(weKvk b¤\^i:)tx"},
        {"user_account_redeem_confirm_button_confirm", R"tx(wbwðZ Kiæb)tx"},
        {"user_account_redeem_confirm_button_back", R"tx(wcQ‡b)tx"},
        {"user_account_transactions_title", R"tx(mv¤ú«wZK D‡Ëvjb¸‡jv)tx"},
        {"user_account_transactions_intro", R"tx(Avcbv‡`i D‡Ëvj‡bi wKQy Ask GLv‡b c«gvY¯^iƒc ‡`Iqv n‡jv|)tx"},
        {"user_account_user_transactions_title", R"tx(Avgvi D‡Ëvjb¸‡jv)tx"},
        {"user_account_user_transactions_intro", R"tx(Avcbvi D‡Ëvj‡bi wj÷ Ges ‡R‡b wbb ‡m¸‡jvi ‡c‡g‡›Ui ÷¨vUvm|)tx"},
        {"payment_status_paid", R"tx(cwi‡kva)tx"},
        {"payment_status_pending", R"tx(‡cwÛs)tx"},
        {"payment_status_not_eligible", R"tx(‡hvM¨ bh়)tx"},
        {"payment_account_brac", R"tx(eª¨vK e¨vsK)tx"},
        {"help_app_info_title", R"tx(UvKv BbKvg)tx"},
        {"help_app_info_how_to_earn", R"tx(GB A¨c ‡_‡K UvKv BbKvg Ki‡eb wKfv‡e?)tx"},
        {"help_app_info_how_to_earn_answer", R"tx(‡MgwU ‡L‡j P‡Kvweb c‡q›U Rgv Kiæb, Zvici ‡m¸‡jv D‡Ëvjb Ki‡j UvKv mivmwi Avcbvi weKvk GKvD‡›U P‡j hv‡e|)tx"},
        {"help_app_info_how_to_withdraw", R"tx(wKfv‡e P‡Kvweb c‡q›U D‡Ëvjb Ki‡eb?)tx"},
        {"help_app_info_how_to_withdraw_answer", R"tx(mevi Dc‡i Wvbc‡k _vKv g¨vb AvBK‡b wK¬K Kiæb Zvici 'D‡Ëvjb Kiæb' evU‡b wK¬K Kiæb Ges me‡k‡l 'wbwðZ Kiæb' evU‡b wK¬K K‡i D‡Ëvjb m¤ú~Y© Kiæb|)tx"},
        {"help_app_info_can_use_vpn", R"tx(‡MgwU ‡Ljvi mgq wK wf.wc.Gb. e¨envi Kiv hv‡e?)tx"},
        {"help_app_info_can_use_vpn_answer", R"tx(bv| wf.wc.Gb. e¨envi Ki‡j ‡c‡g›U cv‡eb bv|)tx"},
        {"help_how_to_play_title", R"tx(wKfv‡e ‡MgwU ‡Lj‡eb?)tx"},
        {"help_how_to_play_desc", R"tx(wZb ev wZ‡bi ‡ewk GKB i‡Oi Ry‡qj wgwj‡q ‡MgwU ‡Ljyb| hw` wZbUv GKB i‡Oi Ry‡q‡ji g‡a¨ GKUv Ry‡qj Dc‡i wb‡P ev Wv‡b ev‡q _v‡K Zvn‡j ‡mLvb ‡_‡K Ry‡qjwU ‡P‡c a‡i Ab¨ `yBwU Ry‡q‡ji cv‡k G‡b ‡Q‡o w`b|)tx"},
        {"help_faq_how_to_contct", R"tx(Avgv‡`i Kv‡Q wKfv‡e ‡hvMv‡hvM Ki‡eb?)tx"},
        {"help_faq_how_to_contct_answer", R"tx(mevi Dc‡i Wvbc‡k _vKv g¨vb AvBK‡b wK¬K Kiæb Zvici '‡hvMv‡hvM Kiæb' evU‡b wK¬K K‡i Avgv‡`i Kv‡Q B‡gj Kiæb|)tx"},
        {"help_faq_reset_password", R"tx(wKfv‡e Avgvi cvmIh়vW© wi‡mU w`‡ev ev Avgvi GKvD›UwU wWwjU Ki‡ev?)tx"},
        {"help_faq_reset_password_answer", R"tx(cvmIh়vW© wi‡mU w`‡Z ev GKvD›U wWwjU Ki‡Z Avgv‡`i Kv‡Q B‡g‡ji gva¨‡g ‡hvMv‡hvM Kiæb|)tx"},
        {"help_faq_app_not_working", R"tx(A¨vcwU nVvr K‡i KvR Ki‡Q bv ‡K‡bv?)tx"},
        {"help_faq_app_not_working_answer", R"tx(A¨vcwU‡Z ‡h‡Kv‡bv mgm¨v evievi ‡`Lv w`‡j ¸Mj ‡cø ‡_‡K A¨vcwU Avc‡WU K‡i wbb ZviciI mgvavb bv n‡j Avgv‡`i Kv‡Q B‡g‡ji gva¨‡g ‡hvMv‡hvM Kiæb|)tx"},
        // The game's own texts, after the fifty it was given: why the service refused a credit,
        // a redemption or a login.
        {"credit_daily_limit", R"tx(AvR‡Ki P‡Kvweb Rgvi mxgv c~Y© n‡q‡Q| AvMvgxKvj Avevi ‡Póv Kiæb|)tx"},
        {"credit_request_limit", R"tx(GKev‡i GZ P‡Kvweb cvVv‡bv hvq bv| evwK¸‡jv c‡i cvVv‡bv n‡e|)tx"},
        {"redeem_payout_number_daily_limit", R"tx(AvR GB weKvk b¤\^‡i Avi D‡Ëvjb Kiv hv‡e bv| AvMvgxKvj Avevi ‡Póv Kiæb|)tx"},
        {"account_unknown", R"tx(Avcbvi GKvD›U Lyu‡R cvIqv hvqwb| Avevi jMBb Kiæb|)tx"},
        {"sign_in_throttled", R"tx(A‡bKevi fyj cvmIh়vW© ‡`Iqv n‡q‡Q| GKUy c‡i Avevi ‡Póv Kiæb|)tx"},
    };
    return entries;
}

// The map is const, so a lambda run once on the spot fills it before it is bound to the name.
// Another file's static initialiser must not read it: the order of initialisation between files is
// unspecified, and the map might not be built yet.
const std::unordered_map<std::string, std::string> Translate::text = [] {
    std::unordered_map<std::string, std::string> map;
    // emplace keeps the first value for a key. A key listed twice would leave both pairs in
    // Entries() but only the earlier text here, without an error. Keys and values are copied, so
    // the map does not refer back to the list.
    for (const auto& [key, value] : Entries()) map.emplace(key, value);
    return map;
}();

// Tied to the table by the key's spelling alone: renaming that key there, or adding a second
// English text, needs a change here too. A key that is not in the table also counts as Bengali.
bool Translate::IsBengali(const std::string& key) { return key != "login_info_who_is_eligible"; }

std::string Translate::WithNumber(const std::string& key, long long number) {
    // A copy, so the table keeps its placeholder for the next call. at() throws std::out_of_range
    // for an unknown key.
    std::string t = text.at(key);
    const std::string placeholder = "INT_NUMBER";
    // Only the first placeholder is replaced, and a text without one is returned unchanged. For
    // min_redeem_point and 5000, the ten characters of INT_NUMBER give way to the four of "5000".
    // The placeholder is plain ASCII, so the byte search cannot match inside a multi-byte UTF-8
    // character.
    if (auto at = t.find(placeholder); at != std::string::npos) t.replace(at, placeholder.size(), std::to_string(number));
    return t;
}

}  // namespace Match3
