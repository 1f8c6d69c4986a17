/*
 * Builds the account panels under a canvas, then connects them in separate passes.
 * AddAccountScreens makes the widgets, and the wiring functions find many of them again by object
 * name, so those names are keys shared by both halves. A press goes from a button's listener to
 * the Api, and the presenter's references, filled here, are what the results are shown through.
 * WireSignInAndOut clears the menu button's listeners, so whatever else sets that button must run
 * before it.
 */
#include "scenes/account_screens.hpp"

#include "account/api.hpp"
#include "protocol/payout_number.hpp"
#include "account/transactions.hpp"
#include "scenes/account_presenter.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/system/url_opener.hpp"
#include "platform/ui/event_system.hpp"
#include "scenes/earning_screens.hpp"
#include "scenes/label_mirror.hpp"
#include "scenes/transaction_list_panels.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/back_key.hpp"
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

// Makes an empty label that is drawn as Bijoy. The text comes later: from UITranslation, from
// ShowTranslated or, for the big message, from the presenter.
Text& Bengali(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, float fontSize, bool bold = false) {
    Text& t = MakeLabel(parent, name, "", pos, size, fontSize, kInk);
    t.bold = bold;
    t.legacyBengali = true;
    return t;
}

}  // namespace

// Makes all the panels and returns pointers to them for the wiring functions. The translation
// keeps the addresses of labels and buttons made here, so these objects have to exist for as long
// as it uses them.
AccountScreens AddAccountScreens(GameObject& canvas, Match3::UITranslation& translation) {
    AccountScreens s;
    Match3::UITranslation& t = translation;

    // The account panel.
    GameObject& account = MakeModalPanel(canvas, "AccountPanel", {500, 780});
    // The content goes under the child named "Window", which MakeModalPanel has to provide, since
    // the result is dereferenced at once.
    GameObject& aw = *account.FindChild("Window");
    Text& title = MakeLabel(aw, "Title", "My account", {0, 345}, {460, 50}, 34, kInk);
    title.bold = true;
    Match3::ShowTranslated(title, "user_account_title");
    Text& userLabel = Bengali(aw, "UsernameLabel", {-110, 295}, {220, 40}, 24, true);
    Match3::ShowTranslated(userLabel, "user_account_label_username");
    MakeLabel(aw, "UsernameText", "", {100, 295}, {260, 40}, 24, kInk);
    // Labels stored in the translation get their text from there; those passed to ShowTranslated
    // are tied to their key here instead.
    t.userAccountLabelGameId = &Bengali(aw, "GameIdLabel", {-110, 250}, {220, 40}, 24, true);
    Text& gameId = MakeLabel(aw, "GameIdText", "", {100, 250}, {260, 40}, 24, kInk);
    t.userAccountLabelBkashNumber = &Bengali(aw, "BkashNumberLabel", {0, 200}, {440, 40}, 24, true);
    InputField& number = MakeInputField(aw, "PaymentAccountInput", {0, 148}, {400, 60}, "01XXXXXXXXX");
    // The limit is above the 11 digits of a valid number, so one digit too many is not cut off: it
    // stays visible and gets the warning.
    number.characterLimit = 32;  // what the service keeps
    // Said as soon as the number is entered, not first when a redemption to it is refused.
    Text& wrongNumber = MakeLabel(aw, "PaymentAccountWarning", "A bKash number has 11 digits and starts with 01",
                                  {0, 104}, {440, 26}, 18, Color::Rgb(0xD93036));
    Match3::ShowTranslated(wrongNumber, "user_account_payout_number_form");
    // Starts hidden; the listeners added in WireAccountScreens decide when it shows.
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
    // The amount is left to a Taka component on the label's own object; the confirmation panel
    // repeats this with its own label.
    taka.gameObject().AddComponent<Match3::Taka>().TakaScoreText = &taka;
    Button& redeem = MakeButton(aw, "AccountRedeemButton", "", {0, -20}, {320, 64}, kGreen);
    Button& mine = MakeButton(aw, "MyTransactionsButton", "", {0, -92}, {320, 58}, kBlue);
    Button& all = MakeButton(aw, "AllTransactionsButton", "", {0, -160}, {320, 58}, kBlue);
    Button& contact = MakeButton(aw, "ContactButton", "", {0, -228}, {320, 58}, kPurple);
    // These buttons were made without a caption. Each needs a Text below it, as the pointer is
    // used unchecked.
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
    // Only half of the mirror is set here: its source, the balance label of the heads-up display,
    // follows in WireAccountScreens.
    mirror.target = &beans;
    auto& toggler = account.AddComponent<Match3::UIToggler>();
    // The toggler is given the very panel it sits on, so other code can reach hide and show from
    // the panel pointer alone.
    toggler.theUI = account.ref();
    // Holds the component by reference, which works because the button and the toggler belong to
    // the same panel.
    close.AddListener([&toggler] { toggler.hide(); });
    s.account = &account;

    // The two lists, over the account panel.
    ListPanel mineList = MakeListPanel(canvas, "UserTransactionsPanel", t.userAccountUserTransactionsTitle,
                                       t.userAccountUserTransactionsIntro, false);
    ListPanel allList = MakeListPanel(canvas, "TransactionsPanel", t.userAccountTransactionsTitle,
                                      t.userAccountTransactionsIntro, true);
    // Later wiring looks up a UIToggler and a Transactions component on both list panels and uses
    // them unchecked.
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
    // This label has two users: the component here and, once wired, the presenter's
    // currentRedeemPointText, which OpenRedeemConfirmation sets.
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
    // Captures a reference instead of a pointer, so the press does nothing if the panel can no
    // longer be resolved.
    keep.AddListener([p = signOutPanel.ref()] {
        if (GameObject* o = p.Get()) o->SetActive(false);
    });
    // Only opens the warning; the sign-out itself is connected to the warning's own button in
    // WireSignInAndOut.
    signOut.AddListener([p = signOutPanel.ref()] {
        if (GameObject* o = p.Get()) o->SetActive(true);
    });
    s.signOut = &signOutPanel;

    // The big message: the redemption's outcome, over the account screens.
    Image& big = MakePanel(canvas, "BigMessagePanel", {0, 0}, {500, 460}, kCream, "panel");
    // Not a raycast target, so the panel itself does not catch presses meant for the screens under
    // it.
    big.raycastTarget = false;
    // Not kept in a variable: WireAccountScreens finds it again by the name "Text".
    Bengali(big.gameObject(), "Text", {}, {450, 410}, 24);
    // Hidden until the presenter's OpenBigMessage shows it.
    big.gameObject().SetActive(false);
    s.bigMessage = &big.gameObject();
    return s;
}

// Registers what the back key does for each panel. The actions hold api by reference and the first
// three panels by pointer, so these must outlive their entries in the back key. The toggler is
// looked up at the press, not here.
void AddAccountScreensToBackKey(BackKey& back, Match3::Api& api, const AccountScreens& s) {
    for (GameObject* panel : {s.account, s.userTransactions, s.transactions})
        back.Add(panel->ref(), [panel] { panel->GetComponent<Match3::UIToggler>()->hide(); });
    // Goes through the Api, as the confirmation's own BackButton does, so both ways out do the
    // same.
    back.Add(s.confirm->ref(), [&api] { api.HideRedeemConfirmUI(); });
    back.Add(s.signOut->ref(), [panel = s.signOut->ref()] {
        if (GameObject* p = panel.Get()) p->SetActive(false);
    });
}

// Makes the menu button follow the sign-in state and connects the final sign-out. The listeners
// hold engine, api and manager by reference, so these must outlive the buttons; s is copied into
// the sign-out listener, since the caller's struct may be gone by the time of a press.
void WireSignInAndOut(Engine& engine, Match3::Api& api, Match3::Manager& manager, const AccountScreens& s,
                      const EarningHud& hud, BackKey&) {
    auto* toggler = s.account->GetComponent<Match3::UIToggler>();
    // The account's user name, filled whenever the panel opens.
    Text* name = s.account->FindChild("Window")->FindChild("UsernameText")->GetComponent<Text>();
    // Without a menu button only this part is skipped; the sign-out button is connected either
    // way.
    if (hud.userMenu) {
        // Replaces the plain opener of WireAccountScreens.
        hud.userMenu->onClick.clear();
        hud.userMenu->AddListener([&engine, &api, &manager, toggler, name] {
            // Read at each press, so one listener serves before and after a sign-in. Any value
            // other than 1 leads to the offer.
            if (engine.prefs().GetInt(Match3::PrefKeys::kLoggedIn) == 1) {
                // Set before the panel shows, so the name of a previous user does not appear.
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
        // SignOut can decline. Then the warning and the account panel both stay open and no
        // sign-in is offered.
        if (!api.SignOut()) return;
        // The warning and the account panel are closed before the offer, so neither is left open
        // along with it.
        s.signOut->SetActive(false);
        toggler->hide();
        manager.OfferAccount();
    });
}

// Fills the presenter's references to these panels and connects their controls to the Api.
// Children are found by name and used unchecked, so a name changed in AddAccountScreens has to
// change here too. The listeners keep references to api, the event system and the number field,
// which must outlive them.
void WireAccountScreens(Engine& engine, const GameSettings& settings, Match3::Api& api, AccountPresenter& screens,
                        const AccountScreens& s, const EarningHud& hud) {
    GameObject& aw = *s.account->FindChild("Window");
    GameObject& cw = *s.confirm->FindChild("Window");
    // What the account button opens (the account screens, or sign-in for a player who is not
    // signed in) is wired with signing in and out (WireSignInAndOut).
    s.account->GetComponent<LabelMirror>()->source = hud.beans;

    // The payment account: an edit by the player marks it; the end of the edit sends it. The
    // screen's own filling of the field (UserAccountData) happens while the field is not
    // selected, so it marks nothing.
    InputField& number = *aw.FindChild("PaymentAccountInput")->GetComponent<InputField>();
    // EnteredPaymentAccount reads the typed number through this reference; without it the number
    // would read as empty.
    screens.paymentAccount = &number;
    EventSystem& events = engine.events();
    number.onValueChanged.push_back([&api, &number, &events](const std::string&) {
        if (events.selected() == number.gameObject().ref()) api.PaymentAccountDataChanged();
    });
    // Called at each end of an edit, even one that changed nothing; the mark set by the listener
    // above is the only sign of a real change given here.
    number.onEndEdit.push_back([&api](const std::string&) { api.UpatePaymentAccount(); });
    // The warning under the field: set when the screen fills the field and when an edit ends;
    // while the player types it only goes away (once the number is right), never comes up.
    ObjectRef warning = aw.FindChild("PaymentAccountWarning")->ref();
    // An empty field is not wrong. "" gives false, "017" gives true for its length, and
    // "01000000000" gives false: 11 digits beginning with 01.
    auto wrongNumber = [](const std::string& text) { return !text.empty() && !Protocol::IsPayoutNumber(text); };
    number.onValueChanged.push_back([&number, &events, warning, wrongNumber](const std::string& text) {
        GameObject* w = warning.Get();
        if (!w) return;
        // With the field selected, typing "017" brings up nothing, while completing a flagged
        // number correctly, or clearing the field, hides the warning.
        if (events.selected() != number.gameObject().ref())
            w->SetActive(wrongNumber(text));
        else if (!wrongNumber(text))
            w->SetActive(false);
    });
    // Added beside the listener that calls UpatePaymentAccount, which runs whatever the form of
    // the number: the warning informs the player and blocks nothing.
    number.onEndEdit.push_back([warning, wrongNumber](const std::string& text) {
        if (GameObject* w = warning.Get()) w->SetActive(wrongNumber(text));
    });

    // Redemption.
    screens.RedeemConfirmUI = s.confirm->ref();
    screens.currentRedeemPointText = cw.FindChild("Points")->GetComponent<Text>();
    screens.bigMessageUI = s.bigMessage->ref();
    screens.bigMessage = s.bigMessage->FindChild("Text")->GetComponent<Text>();
    // The account panel's button only starts the check. Redeem is called from the confirmation's
    // button, so a redemption takes a press in each panel.
    aw.FindChild("AccountRedeemButton")->GetComponent<Button>()->AddListener([&api] { api.RedeemCheck(); });
    cw.FindChild("ConfirmButton")->GetComponent<Button>()->AddListener([&api] { api.Redeem(); });
    cw.FindChild("BackButton")->GetComponent<Button>()->AddListener([&api] { api.HideRedeemConfirmUI(); });

    // The lists: the panel is shown first (which clears it), then fetched.
    auto wireList = [&](GameObject* panel, const char* button, bool mine) {
        // The presenter takes the loading indicator and the table body from this component, so
        // both work on the same objects.
        auto* list = panel->GetComponent<Match3::Transactions>();
        // The templates are made once, here, and kept by the presenter; FillList makes a copy of
        // the row for each entry.
        Prefab row = mine ? UserTransactionRow() : PublicTransactionRow();
        Prefab none = NoEntriesRow(mine ? "UserTransactionsNoEntries" : "TransactionsNoEntries");
        if (mine) {
            screens.userTransactionsLoadingUI = list->loadingUI;
            screens.userTransactionsTableBody = list->transactionsTableBody;
            screens.userTransactionsTableTrPrefab = row;
            screens.userTransactionsNoEntriesPrefab = none;
        } else {
            screens.transactionsLoadingUI = list->loadingUI;
            screens.transactionsTableBody = list->transactionsTableBody;
            screens.transactionsTableTrPrefab = row;
            screens.transactionsNoEntriesPrefab = none;
        }
        // Captures panel and mine by value, because the listener outlives this call of wireList
        // and its parameters.
        aw.FindChild(button)->GetComponent<Button>()->AddListener([&api, panel, mine] {
            // FillList only adds rows, so those of an earlier opening would stay without the
            // clearing, and clearing after the fetch could remove new ones.
            panel->SetActive(true);
            if (mine)
                api.UserTransactions();
            else
                api.Transactions();
        });
    };
    // The flag must match both panel and button: it picks the presenter's set of references as
    // well as the Api call. With the wrong flag the rows would go into the other table.
    wireList(s.userTransactions, "MyTransactionsButton", true);
    wireList(s.transactions, "AllTransactionsButton", false);

    // The feedback mail.
    auto& contact = aw.FindChild("ContactButton")->AddComponent<Match3::ContactUs>();
    contact.email = settings.supportEmail;
    contact.opener = engine.Service<UrlOpener>();
    // Set as the action for a failed opening. The note takes the contact button's own position, so
    // moving the button in AddAccountScreens moves the note as well.
    contact.onOpenFailed = MakeLinkNote(aw, "ContactNote", aw.FindChild("ContactButton")->rect.anchoredPosition,
                                        {460, 96}, settings.supportEmail, contact);
    // The component sits on the button's own object, so the captured reference stays valid for as
    // long as the button can be pressed.
    aw.FindChild("ContactButton")->GetComponent<Button>()->AddListener([&contact] { contact.Contact(); });
}

}  // namespace Scenes
