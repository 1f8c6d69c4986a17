#pragma once
// Scenes::AccountPresenter: the account screens of the board scene behind the Api's AccountView.
// It holds the panels, labels, fields and row templates the account flow shows, and does the
// widget work (panels shown and hidden, texts set, list rows made from their templates). It lives
// on the Api's own object; the scene builder fills its fields.
#include "account/account_view.hpp"
#include "account/bean_notice.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/ui/widgets.hpp"

namespace Scenes {

class AccountPresenter : public Component, public Match3::AccountView {
public:
    ObjectRef loadingUI;                 // the busy panel
    ObjectRef messageUI;                 // the message panel and its text
    Ref<Text> message;
    ObjectRef loginUI;                   // the login panel and its fields
    Ref<InputField> username;
    Ref<InputField> password;
    Ref<Button> userMenuButton;
    Ref<InputField> paymentAccount;      // the account screen's bKash number
    ObjectRef RedeemConfirmUI;           // the confirmation panel and its amount
    Ref<Text> currentRedeemPointText;
    Ref<Text> diamondPointText;          // the balance of the heads-up display
    ObjectRef bigMessageUI;
    Ref<Text> bigMessage;
    ObjectRef rewardPopupUI;
    Ref<Match3::BeanNotice> beanNotice;  // may be empty
    // The two lists: the loading indicator, the table body the rows go under, the row templates.
    ObjectRef transactionsLoadingUI;
    ObjectRef transactionsTableBody;
    Prefab transactionsTableTrPrefab;
    Prefab transactionsNoEntriesPrefab;
    ObjectRef userTransactionsLoadingUI;
    ObjectRef userTransactionsTableBody;
    Prefab userTransactionsTableTrPrefab;
    Prefab userTransactionsNoEntriesPrefab;

    std::string EnteredUsername() const override;
    std::string EnteredPassword() const override;
    std::string EnteredPaymentAccount() const override;
    void ShowLoading(bool shown) override;
    void OpenMessage(const std::string& text, bool error) override;
    void CloseMessage(bool error) override;
    void OpenBigMessage(const std::string& key) override;
    void CloseBigMessage() override;
    void CloseLogin() override;
    void ShowSignedIn() override;
    void OpenRedeemConfirmation(float beans) override;
    void CloseRedeemConfirmation() override;
    void ShowBalance(float beans) override;
    void CloseRewardPopup() override;
    void ShowBeansEarned(Gift gift, long long beans) override;
    void FillList(List list, const std::vector<Match3::TransactionsData>& items, bool noEntries) override;

private:
    /// Whether the texts of the table are drawn as Bijoy now.
    bool BengaliShown() const;
};

}  // namespace Scenes
