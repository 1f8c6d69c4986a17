#pragma once
// Match3::AccountView: the account screens as the Api sees them. The Api decides what is shown
// and when (its routines time the messages); a view only puts it on its widgets and reads what the
// player typed. The Api finds its view among the components of its own object. Every call of this
// base shows nothing and reads empty fields, so an Api without screens still runs its requests.
#include <string>
#include <vector>

#include "account/transaction_records.hpp"

namespace Match3 {

class AccountView {
public:
    /// The two transaction lists: the player's own and the public one.
    enum class List { Mine, Everyone };
    /// Why beans were given: a video watched to its end, or a new account's welcome gift.
    enum class Gift { Video, Welcome };

    AccountView() = default;
    virtual ~AccountView() = default;
    AccountView(const AccountView&) = delete;
    AccountView& operator=(const AccountView&) = delete;

    /// The login panel's fields and the account screen's payment account, as typed.
    virtual std::string EnteredUsername() const { return {}; }
    virtual std::string EnteredPassword() const { return {}; }
    virtual std::string EnteredPaymentAccount() const { return {}; }

    /// The busy panel that lies above every screen while a request runs.
    virtual void ShowLoading(bool /*shown*/) {}
    /// The message panel with `text` (a text of the table in the screens' language), red while
    /// shown when `error`; closing it after an error gives the text its usual colour again.
    virtual void OpenMessage(const std::string& /*text*/, bool /*error*/) {}
    virtual void CloseMessage(bool /*error*/) {}
    /// The big message panel with the text of table key `key`.
    virtual void OpenBigMessage(const std::string& /*key*/) {}
    virtual void CloseBigMessage() {}
    /// The login panel closes.
    virtual void CloseLogin() {}
    /// A player has just signed in: the user menu button is shown.
    virtual void ShowSignedIn() {}
    /// The redeem confirmation, with the amount it asks for.
    virtual void OpenRedeemConfirmation(float /*beans*/) {}
    virtual void CloseRedeemConfirmation() {}
    /// The shown choco-bean balance.
    virtual void ShowBalance(float /*beans*/) {}
    /// The reward popup closes.
    virtual void CloseRewardPopup() {}
    /// The notice of beans just earned.
    virtual void ShowBeansEarned(Gift /*gift*/, long long /*beans*/) {}
    /// A list's answer: its loading indicator goes, and a row per item is added (or, when the
    /// service has no entries at all, the "none yet" row).
    virtual void FillList(List /*list*/, const std::vector<TransactionsData>& /*items*/, bool /*noEntries*/) {}
};

}  // namespace Match3
