#include "scenes/account_screens.hpp"

#include "account/api.hpp"
#include "protocol/payout_number.hpp"
#include "account/transactions.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/system/url_opener.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/scroll_view.hpp"
#include "scenes/earning_screens.hpp"
#include "scenes/label_mirror.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/back_key.hpp"
#include "shell/loading.hpp"
#include "shell/manager.hpp"
#include "shell/pref_keys.hpp"
#include "shell/ui_toggler.hpp"
#include "texts/contact_us.hpp"
#include "texts/redeem_confirm_data.hpp"
#include "texts/screen_text.hpp"
#include "texts/taka.hpp"
#include "texts/ui_translation.hpp"
#include "texts/user_account_data.hpp"

namespace Scenes {

namespace {
const Color kInk = Color::Rgb(0x5A3A12);
const Color kCream = Color::Rgb(0xFFF4DC);
const Color kPurple = Color::Rgb(0x8E5BD6);
const Color kGreen = Color::Rgb(0x30A46C);
const Color kBlue = Color::Rgb(0x3D8BFD);
const Color kClear{0, 0, 0, 0};

Text& Bengali(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, float fontSize, bool bold = false) {
    Text& t = MakeLabel(parent, name, "", pos, size, fontSize, kInk);
    t.bold = bold;
    t.legacyBengali = true;
    return t;
}

// A scroll view filling `size` at `pos`, with its content; the viewport catches drags between rows.
ScrollView& MakeScrollView(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, GameObject*& content) {
    Image& viewport = MakePanel(parent, name, pos, size, Color{255, 255, 255, 90}, "");
    ScrollView& scroll = viewport.gameObject().AddComponent<ScrollView>();
    GameObject& body = parent.engine().CreateObject(name + "Content", &viewport.gameObject());
    body.rect.size = {size.x, size.y};
    scroll.content = body.ref();
    content = &body;
    return scroll;
}

GameObject& Spinner(GameObject& parent, const std::string& name, Vec2 pos) {
    Image& back = MakePanel(parent, name, pos, {120, 120}, kClear, "");
    back.raycastTarget = false;
    Image& spinner = MakePanel(back.gameObject(), "Spinner", {}, {80, 80}, kPurple, "spinner");
    spinner.raycastTarget = false;
    spinner.gameObject().AddComponent<Match3::Loading>();
    back.gameObject().SetActive(false);
    return back.gameObject();
}

// The player's list: one row per redemption, a cell per line with its caption on the left and
// its value in "Right".
Prefab UserTransactionRow() {
    return Prefab{"UserTransactionRow", [](GameObject& row) {
                      row.rect.size = {450, 196};
                      row.AddComponent<Image>().color = Color::White();
                      const std::pair<const char*, const char*> cells[] = {
                          {"TransactionIdPublic", "transaction_row_id"},
                          {"RedeemPoint", "transaction_row_points"},
                          {"Amount", "transaction_row_amount"},
                          {"PaymentAccount", "transaction_row_payment_account"},
                          {"SenderAccount", "transaction_row_sender"},
                          {"PaymentStatus", "transaction_row_status"},
                          {"PaymentCompleteDate", "transaction_row_paid_on"}};
                      float y = 78;
                      for (auto [name, caption] : cells) {
                          GameObject& cell = row.engine().CreateObject(name, &row);
                          cell.rect.anchoredPosition = {0, y};
                          cell.rect.size = {430, 26};
                          Text& left = MakeLabel(cell, "Left", "", {-105, 0}, {210, 26}, 17, Color::Rgb(0x7B6A55));
                          left.align = TextAlign::Left;
                          Match3::ShowTranslated(left, caption);
                          Text& right = MakeLabel(cell, "Right", "-", {105, 0}, {220, 26}, 18, kInk);
                          right.align = TextAlign::Right;
                          y -= 26;
                      }
                  }};
}

// The public list: one line per redemption, each column an image-carrying cell with its label.
Prefab PublicTransactionRow() {
    return Prefab{"TransactionRow", [](GameObject& row) {
                      row.rect.size = {450, 40};
                      row.AddComponent<Image>().color = Color::White();
                      const struct {
                          const char* name;
                          float x, w;
                      } cells[] = {{"bKash", -150, 150}, {"Point", -20, 100}, {"Amount", 75, 80}, {"Date", 170, 100}};
                      for (const auto& c : cells) {
                          Image& cell = MakePanel(row, c.name, {c.x, 0}, {c.w, 36}, kClear, "");
                          cell.raycastTarget = false;
                          MakeLabel(cell.gameObject(), "Text", "-", {}, {c.w, 36}, 18, kInk);
                      }
                  }};
}

Prefab NoEntriesRow(const std::string& name) {
    return Prefab{name, [](GameObject& row) {
                      row.rect.size = {450, 60};
                      row.AddComponent<Image>().color = Color{255, 255, 255, 160};
                      Match3::ShowTranslated(MakeLabel(row, "Text", "", {}, {430, 50}, 22, Color::Rgb(0x7B6A55)),
                                             "transactions_none_yet");
                  }};
}

struct ListPanel {
    GameObject* panel;
    GameObject* loading;
    GameObject* body;
};

ListPanel MakeListPanel(GameObject& canvas, const std::string& name, Ref<Text>& title, Ref<Text>& intro,
                        bool columnHeads) {
    GameObject& panel = MakeModalPanel(canvas, name, {500, 840});
    GameObject& window = *panel.FindChild("Window");
    title = &Bengali(window, "Title", {0, 378}, {460, 50}, 30, true);
    intro = &Bengali(window, "Intro", {0, 320}, {460, 60}, 19);
    float top = 266;
    if (columnHeads) {
        const struct {
            const char* text;
            float x, w;
            const char* key;
        } heads[] = {{"bKash", -150, 150, "transactions_head_bkash"},
                     {"Beans", -20, 100, "transactions_head_points"},
                     {"Taka", 75, 80, "transactions_head_amount"},
                     {"Date", 170, 100, "transactions_head_date"}};
        for (const auto& h : heads) {
            Text& head = MakeLabel(window, std::string("Head") + h.text, h.text, {h.x, top}, {h.w, 30}, 19, kInk);
            head.bold = true;
            Match3::ShowTranslated(head, h.key);
        }
        top -= 25;
    }
    GameObject* body = nullptr;
    float bottom = -320;
    MakeScrollView(window, "List", {0, (top + bottom) / 2}, {470, top - bottom}, body);
    GameObject& loading = Spinner(window, "LoadingIndicator", {0, (top + bottom) / 2});
    Button& close = MakeButton(window, "CloseButton", "Close", {0, -375}, {200, 56}, kPurple);
    Match3::ShowTranslatedCaption(close.gameObject(), "button_close");
    auto& toggler = panel.AddComponent<Match3::UIToggler>();
    toggler.theUI = panel.ref();
    toggler.pauseMusic = false;
    toggler.turnOnMusic = false;
    close.AddListener([&toggler] { toggler.hide(); });
    auto& list = panel.AddComponent<Match3::Transactions>();
    list.loadingUI = loading.ref();
    list.transactionsTableBody = body->ref();
    return {&panel, &loading, body};
}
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
    Button& close = MakeButton(window, "CloseButton", "Close", {0, -380}, {200, 56}, kPurple);
    Match3::ShowTranslatedCaption(close.gameObject(), "button_close");
    auto& toggler = opener.gameObject().AddComponent<Match3::UIToggler>();
    toggler.theUI = help.ref();
    opener.AddListener([&toggler] { toggler.show(); });
    close.AddListener([&toggler] { toggler.hide(); });
    return help;
}

AccountScreens AddAccountScreens(GameObject& canvas, Match3::UITranslation& translation) {
    AccountScreens s;
    Match3::UITranslation& t = translation;

    // The account panel.
    GameObject& account = MakeModalPanel(canvas, "AccountPanel", {500, 780});
    GameObject& aw = *account.FindChild("Window");
    Text& title = MakeLabel(aw, "Title", "My account", {0, 345}, {460, 50}, 34, kInk);
    title.bold = true;
    Match3::ShowTranslated(title, "user_account_title");
    Text& userLabel = Bengali(aw, "UsernameLabel", {-110, 295}, {220, 40}, 24, true);
    Match3::ShowTranslated(userLabel, "user_account_label_username");
    MakeLabel(aw, "UsernameText", "", {100, 295}, {260, 40}, 24, kInk);
    t.userAccountLabelGameId = &Bengali(aw, "GameIdLabel", {-110, 250}, {220, 40}, 24, true);
    Text& gameId = MakeLabel(aw, "GameIdText", "", {100, 250}, {260, 40}, 24, kInk);
    t.userAccountLabelBkashNumber = &Bengali(aw, "BkashNumberLabel", {0, 200}, {440, 40}, 24, true);
    InputField& number = MakeInputField(aw, "PaymentAccountInput", {0, 148}, {400, 60}, "01XXXXXXXXX");
    number.characterLimit = 32;  // what the service keeps
    // Said as soon as the number is entered, not first when a redemption to it is refused.
    Text& wrongNumber = MakeLabel(aw, "PaymentAccountWarning", "A bKash number has 11 digits and starts with 01",
                                  {0, 104}, {440, 26}, 18, Color::Rgb(0xD93036));
    Match3::ShowTranslated(wrongNumber, "user_account_payout_number_form");
    wrongNumber.gameObject().SetActive(false);
    Text& beansCaption = Bengali(aw, "BeansLabel", {-110, 68}, {220, 40}, 24, true);
    Match3::ShowTranslated(beansCaption, "user_account_redeem_confirm_label_choco_beans");
    Text& beans = MakeLabel(aw, "DiamondPointText", "", {100, 68}, {260, 40}, 28, Color::Rgb(0x7B4A1E));
    beans.bold = true;
    Text& taka = MakeLabel(aw, "TakaScoreText", "", {60, 36}, {180, 34}, 22, kInk);
    taka.align = TextAlign::Right;
    Text& takaLabel = MakeLabel(aw, "TakaLabel", "taka", {200, 36}, {70, 34}, 20, kInk);
    takaLabel.align = TextAlign::Left;
    Match3::ShowTranslated(takaLabel, "user_account_label_taka");
    taka.gameObject().AddComponent<Match3::Taka>().TakaScoreText = &taka;
    Button& redeem = MakeButton(aw, "AccountRedeemButton", "", {0, -20}, {320, 64}, kGreen);
    Button& mine = MakeButton(aw, "MyTransactionsButton", "", {0, -92}, {320, 58}, kBlue);
    Button& all = MakeButton(aw, "AllTransactionsButton", "", {0, -160}, {320, 58}, kBlue);
    Button& contact = MakeButton(aw, "ContactButton", "", {0, -228}, {320, 58}, kPurple);
    for (Button* b : {&redeem, &mine, &all, &contact}) b->gameObject().GetComponentInChildren<Text>()->legacyBengali = true;
    Button& signOut = MakeButton(aw, "SignOutButton", "Sign out", {-110, -325}, {200, 56}, Color::Rgb(0xE5484D));
    Match3::ShowTranslatedCaption(signOut.gameObject(), "user_account_button_sign_out");
    Button& close = MakeButton(aw, "CloseButton", "Close", {110, -325}, {200, 56}, kPurple);
    Match3::ShowTranslatedCaption(close.gameObject(), "button_close");
    t.userAccountRedeemButton = &redeem;
    t.userAccountContactUsButton = &contact;
    t.userAccountUserTransactionsButton = &mine;
    t.userAccountTransactionsButton = &all;
    auto& data = account.AddComponent<Match3::UserAccountData>();
    data.accountNumber = &gameId;
    data.paymentAccount = &number;
    auto& mirror = account.AddComponent<LabelMirror>();
    mirror.target = &beans;
    auto& toggler = account.AddComponent<Match3::UIToggler>();
    toggler.theUI = account.ref();
    close.AddListener([&toggler] { toggler.hide(); });
    s.account = &account;

    // The two lists, over the account panel.
    ListPanel mineList = MakeListPanel(canvas, "UserTransactionsPanel", t.userAccountUserTransactionsTitle,
                                       t.userAccountUserTransactionsIntro, false);
    ListPanel allList = MakeListPanel(canvas, "TransactionsPanel", t.userAccountTransactionsTitle,
                                      t.userAccountTransactionsIntro, true);
    s.userTransactions = mineList.panel;
    s.transactions = allList.panel;

    // The redeem confirmation.
    GameObject& confirm = MakeModalPanel(canvas, "RedeemConfirmPanel", {480, 560});
    GameObject& cw = *confirm.FindChild("Window");
    t.userAccountRedeemConfirmTitle = &Bengali(cw, "Title", {0, 225}, {440, 50}, 32, true);
    t.userAccountRedeemConfirmCheckData = &Bengali(cw, "CheckData", {0, 140}, {440, 100}, 21);
    t.userAccountRedeemConfirmLabelChocoBeans = &Bengali(cw, "ChocoBeansLabel", {-100, 50}, {200, 40}, 24, true);
    Text& points = MakeLabel(cw, "Points", "", {100, 50}, {220, 40}, 28, Color::Rgb(0x7B4A1E));
    points.bold = true;
    // What the beans are worth, from the same balance as the beans above.
    Text& takaCaption = MakeLabel(cw, "TakaLabel", "Taka:", {-100, 8}, {200, 36}, 22, kInk);
    takaCaption.bold = true;
    Match3::ShowTranslated(takaCaption, "redeem_confirm_label_taka");
    Text& confirmTaka = MakeLabel(cw, "TakaValue", "", {100, 8}, {220, 36}, 26, Color::Rgb(0x7B4A1E));
    confirmTaka.gameObject().AddComponent<Match3::Taka>().TakaScoreText = &confirmTaka;
    t.userAccountRedeemConfirmLabelBkashNumber = &Bengali(cw, "BkashNumberLabel", {-100, -42}, {200, 40}, 24, true);
    Text& payTo = MakeLabel(cw, "PaymentAccount", "", {100, -42}, {220, 40}, 26, kInk);
    Button& confirmButton = MakeButton(cw, "ConfirmButton", "", {0, -115}, {300, 68}, kGreen);
    Button& back = MakeButton(cw, "BackButton", "", {0, -200}, {220, 58}, kPurple);
    for (Button* b : {&confirmButton, &back}) b->gameObject().GetComponentInChildren<Text>()->legacyBengali = true;
    t.userAccountRedeemConfirmButtonConfirm = &confirmButton;
    t.userAccountRedeemConfirmButtonBack = &back;
    auto& confirmData = confirm.AddComponent<Match3::RedeemConfirmData>();
    confirmData.points = &points;
    confirmData.paymentAccount = &payTo;
    s.confirm = &confirm;

    // The warning before signing out.
    GameObject& signOutPanel = MakeModalPanel(canvas, "SignOutPanel", {460, 340});
    GameObject& sw = *signOutPanel.FindChild("Window");
    Match3::ShowTranslated(Bengali(sw, "Warning", {0, 60}, {420, 160}, 24), "user_account_sign_out_warning");
    Button& confirmSignOut = MakeButton(sw, "SignOutButton", "Sign out", {-105, -105}, {190, 60}, Color::Rgb(0xE5484D));
    Match3::ShowTranslatedCaption(confirmSignOut.gameObject(), "user_account_button_sign_out");
    Button& keep = MakeButton(sw, "BackButton", "Back", {105, -105}, {190, 60}, kPurple);
    Match3::ShowTranslatedCaption(keep.gameObject(), "button_back");
    keep.AddListener([p = signOutPanel.ref()] {
        if (GameObject* o = p.Get()) o->SetActive(false);
    });
    signOut.AddListener([p = signOutPanel.ref()] {
        if (GameObject* o = p.Get()) o->SetActive(true);
    });
    s.signOut = &signOutPanel;

    // The big message: the redemption's outcome, over the account screens.
    Image& big = MakePanel(canvas, "BigMessagePanel", {0, 0}, {500, 460}, kCream, "panel");
    big.raycastTarget = false;
    Bengali(big.gameObject(), "Text", {}, {450, 410}, 24);
    big.gameObject().SetActive(false);
    s.bigMessage = &big.gameObject();
    return s;
}

void AddAccountScreensToBackKey(BackKey& back, Match3::Api& api, const AccountScreens& s) {
    for (GameObject* panel : {s.account, s.userTransactions, s.transactions})
        back.Add(panel->ref(), [panel] { panel->GetComponent<Match3::UIToggler>()->hide(); });
    back.Add(s.confirm->ref(), [&api] { api.HideRedeemConfirmUI(); });
    back.Add(s.signOut->ref(), [panel = s.signOut->ref()] {
        if (GameObject* p = panel.Get()) p->SetActive(false);
    });
}

void WireSignInAndOut(Engine& engine, Match3::Api& api, Match3::Manager& manager, const AccountScreens& s,
                      const EarningHud& hud, BackKey&) {
    auto* toggler = s.account->GetComponent<Match3::UIToggler>();
    // The account's user name, filled whenever the panel opens.
    Text* name = s.account->FindChild("Window")->FindChild("UsernameText")->GetComponent<Text>();
    if (hud.userMenu) {
        // Replaces the plain opener of WireAccountScreens.
        hud.userMenu->onClick.clear();
        hud.userMenu->AddListener([&engine, &api, &manager, toggler, name] {
            if (engine.prefs().GetInt(Match3::PrefKeys::kLoggedIn) == 1) {
                name->text = engine.prefs().GetString(Match3::PrefKeys::kUserUsername);
                toggler->show();
                api.RefreshBalance();  // the service's balance: a refund is known only there
            } else {
                manager.OfferAccount();
            }
        });
    }
    GameObject& sw = *s.signOut->FindChild("Window");
    sw.FindChild("SignOutButton")->GetComponent<Button>()->AddListener([&api, &manager, s, toggler] {
        if (!api.SignOut()) return;
        s.signOut->SetActive(false);
        toggler->hide();
        manager.OfferAccount();
    });
}

void WireAccountScreens(Engine& engine, const GameSettings& settings, Match3::Api& api, const AccountScreens& s,
                        const EarningHud& hud) {
    GameObject& aw = *s.account->FindChild("Window");
    GameObject& cw = *s.confirm->FindChild("Window");
    // What the account button opens (the account screens, or sign-in for a player who is not
    // signed in) is wired with signing in and out (WireSignInAndOut).
    s.account->GetComponent<LabelMirror>()->source = hud.beans;

    // The payment account: an edit by the player marks it; the end of the edit sends it. The
    // screen's own filling of the field (UserAccountData) happens while the field is not
    // selected, so it marks nothing.
    InputField& number = *aw.FindChild("PaymentAccountInput")->GetComponent<InputField>();
    api.paymentAccount = &number;
    EventSystem& events = engine.events();
    number.onValueChanged.push_back([&api, &number, &events](const std::string&) {
        if (events.selected() == number.gameObject().ref()) api.PaymentAccountDataChanged();
    });
    number.onEndEdit.push_back([&api](const std::string&) { api.UpatePaymentAccount(); });
    // The warning under the field: set when the screen fills the field and when an edit ends;
    // while the player types it only goes away (once the number is right), never comes up.
    ObjectRef warning = aw.FindChild("PaymentAccountWarning")->ref();
    auto wrongNumber = [](const std::string& text) { return !text.empty() && !Protocol::IsPayoutNumber(text); };
    number.onValueChanged.push_back([&number, &events, warning, wrongNumber](const std::string& text) {
        GameObject* w = warning.Get();
        if (!w) return;
        if (events.selected() != number.gameObject().ref())
            w->SetActive(wrongNumber(text));
        else if (!wrongNumber(text))
            w->SetActive(false);
    });
    number.onEndEdit.push_back([warning, wrongNumber](const std::string& text) {
        if (GameObject* w = warning.Get()) w->SetActive(wrongNumber(text));
    });

    // Redemption.
    api.RedeemConfirmUI = s.confirm->ref();
    api.currentRedeemPointText = cw.FindChild("Points")->GetComponent<Text>();
    api.bigMessageUI = s.bigMessage->ref();
    api.bigMessage = s.bigMessage->FindChild("Text")->GetComponent<Text>();
    aw.FindChild("AccountRedeemButton")->GetComponent<Button>()->AddListener([&api] { api.RedeemCheck(); });
    cw.FindChild("ConfirmButton")->GetComponent<Button>()->AddListener([&api] { api.Redeem(); });
    cw.FindChild("BackButton")->GetComponent<Button>()->AddListener([&api] { api.HideRedeemConfirmUI(); });

    // The lists: the panel is shown first (which clears it), then fetched.
    auto wireList = [&](GameObject* panel, const char* button, bool mine) {
        auto* list = panel->GetComponent<Match3::Transactions>();
        Prefab row = mine ? UserTransactionRow() : PublicTransactionRow();
        Prefab none = NoEntriesRow(mine ? "UserTransactionsNoEntries" : "TransactionsNoEntries");
        if (mine) {
            api.userTransactionsLoadingUI = list->loadingUI;
            api.userTransactionsTableBody = list->transactionsTableBody;
            api.userTransactionsTableTrPrefab = row;
            api.userTransactionsNoEntriesPrefab = none;
        } else {
            api.transactionsLoadingUI = list->loadingUI;
            api.transactionsTableBody = list->transactionsTableBody;
            api.transactionsTableTrPrefab = row;
            api.transactionsNoEntriesPrefab = none;
        }
        aw.FindChild(button)->GetComponent<Button>()->AddListener([&api, panel, mine] {
            panel->SetActive(true);
            if (mine)
                api.UserTransactions();
            else
                api.Transactions();
        });
    };
    wireList(s.userTransactions, "MyTransactionsButton", true);
    wireList(s.transactions, "AllTransactionsButton", false);

    // The feedback mail.
    auto& contact = aw.FindChild("ContactButton")->AddComponent<Match3::ContactUs>();
    contact.email = settings.supportEmail;
    contact.opener = engine.Service<UrlOpener>();
    contact.onOpenFailed = MakeLinkNote(aw, "ContactNote", aw.FindChild("ContactButton")->rect.anchoredPosition,
                                        {460, 96}, settings.supportEmail, contact);
    aw.FindChild("ContactButton")->GetComponent<Button>()->AddListener([&contact] { contact.Contact(); });
}

}  // namespace Scenes
