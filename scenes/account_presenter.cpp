/*
 * Carries out the account flow's display requests on widgets assigned from outside. Each reference
 * is resolved when it is used and skipped when it is empty, so a scene may leave widgets out.
 * Ordinary messages arrive as finished text, while big messages arrive as keys and are looked up
 * here in the current language. The lists are filled by adding rows made from templates.
 */
#include "scenes/account_presenter.hpp"

#include "account/transaction_rows.hpp"
#include "platform/engine/engine.hpp"
#include "texts/balance_format.hpp"
#include "texts/translate.hpp"

namespace Scenes {

namespace {
void Show(const ObjectRef& panel, bool shown) {
    if (GameObject* o = panel.Get()) o->SetActive(shown);
}

// An unassigned field reads the same as one left blank.
std::string TextOf(const Ref<InputField>& field) { return field ? field->text() : std::string(); }
}  // namespace

bool AccountPresenter::BengaliShown() const {
    // Reads the preference on every call, so a change of language counts from the next text set.
    return Match3::Translate::Current(gameObject().engine().prefs()) == Match3::Language::Bengali;
}

std::string AccountPresenter::EnteredUsername() const { return TextOf(username); }

std::string AccountPresenter::EnteredPassword() const { return TextOf(password); }

std::string AccountPresenter::EnteredPaymentAccount() const { return TextOf(paymentAccount); }

void AccountPresenter::ShowLoading(bool shown) { Show(loadingUI, shown); }

void AccountPresenter::OpenMessage(const std::string& text, bool error) {
    Show(messageUI, true);
    if (Text* t = message.Get()) {
        t->text = text;
        // Every message is a text of the table, in the language of the screens.
        t->legacyBengali = BengaliShown();
        // Only an error touches the colour. The red stays on the label until CloseMessage(true),
        // so a message has to be closed with the flag it was opened with.
        if (error) t->color = Color{255, 0, 0, 255};
    }
}

void AccountPresenter::CloseMessage(bool error) {
    if (Text* t = message.Get(); t && error) t->color = Color{0, 0, 0, 255};
    Show(messageUI, false);
}

void AccountPresenter::OpenBigMessage(const std::string& key) {
    if (Text* t = bigMessage.Get()) {
        // Looked up once, at opening; nothing here translates a big message again while it is
        // shown.
        t->text = Match3::Translate::In(Match3::Translate::Current(gameObject().engine().prefs()), key);
        t->legacyBengali = BengaliShown();
    }
    Show(bigMessageUI, true);
}

void AccountPresenter::CloseBigMessage() { Show(bigMessageUI, false); }

void AccountPresenter::CloseLogin() { Show(loginUI, false); }

void AccountPresenter::ShowSignedIn() {
    if (Button* b = userMenuButton.Get()) b->gameObject().SetActive(true);
}

void AccountPresenter::OpenRedeemConfirmation(float beans) {
    Show(RedeemConfirmUI, true);
    if (Text* t = currentRedeemPointText.Get()) t->text = Match3::BalanceText(beans);
}

void AccountPresenter::CloseRedeemConfirmation() { Show(RedeemConfirmUI, false); }

void AccountPresenter::ShowBalance(float beans) {
    if (Text* t = diamondPointText.Get()) t->text = Match3::BalanceText(beans);
}

void AccountPresenter::CloseRewardPopup() { Show(rewardPopupUI, false); }

void AccountPresenter::ShowBeansEarned(Gift gift, long long beans) {
    Match3::BeanNotice* notice = beanNotice.Get();
    // Without a notice in the scene the gift is simply not announced.
    if (!notice) return;
    notice->Show(gift == Gift::Video ? notice->videoRewardFormat : notice->welcomeGiftFormat, beans);
}

void AccountPresenter::FillList(List list, const std::vector<Match3::TransactionsData>& items, bool noEntries) {
    const bool mine = list == List::Mine;
    // Hidden before the checks below, so the loading indicator goes away even when no row can be
    // made.
    Show(mine ? userTransactionsLoadingUI : transactionsLoadingUI, false);
    GameObject* tableBody = (mine ? userTransactionsTableBody : transactionsTableBody).Get();
    if (!tableBody) return;
    Engine& engine = gameObject().engine();
    // The flag decides, not the size of items: an empty list without the flag adds no row at all.
    if (noEntries) {
        const Prefab& none = mine ? userTransactionsNoEntriesPrefab : transactionsNoEntriesPrefab;
        if (none) engine.Instantiate(none, tableBody);
        return;
    }
    const Prefab& row = mine ? userTransactionsTableTrPrefab : transactionsTableTrPrefab;
    if (!row) return;
    for (const Match3::TransactionsData& item : items) {
        // Rows are added to whatever the table body already holds, so it has to be cleared before
        // the call.
        GameObject* made = engine.Instantiate(row, tableBody);
        if (!made) continue;
        if (mine)
            Match3::FillUserTransactionRow(*made, item);
        else
            Match3::FillPublicTransactionRow(*made, item);
    }
}

}  // namespace Scenes
