#pragma once
// Match3::Api: the one component behind the account screens. It runs the account flow:
// registration and login, crediting, redemption and the lists, its requests through
// AccountClient and its bean arithmetic through CreditBook. What it shows goes through the
// AccountView on its own object (none: nothing is shown). Its routines run only while its object
// is shown.
#include <filesystem>
#include <string>

#include "account/account_client.hpp"
#include "account/account_view.hpp"
#include "account/credit_book.hpp"
#include "account/pending_credit_file.hpp"
#include "protocol/records.hpp"
#include "platform/ads/ad_mediation.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/routine.hpp"
#include "platform/http/http_client.hpp"

namespace Match3 {

using Protocol::LoginResponse;
using Protocol::RequestParams;
using Protocol::UserFormData;
using Protocol::DataInLoginResponse;
using Protocol::IsCompleteAccount;
using Protocol::ParseLoginResponse;

class Api : public Component {
public:
    // Fields in their declared order; the production values come from the settings file.
    bool live = true;
    // What Start switches to when `live` is false, and how long a request may take; from the
    // settings file like the production values.
    std::string developmentApiHost;
    std::string developmentApiKeyId;
    std::string developmentApiKeySecret;
    double requestTimeoutSeconds = 30;
    std::string apiHost;
    std::string apiKeyId;
    std::string apiKeySecret;
    int minReeemPoint = 5000;
    int rewardPoint = 50;
    int minRewardPointToTransfer = 1000;

    // Crediting after a rewarded video (scene data, set by the scene builder).
    AdMediation* adMediation = nullptr;     // the facade; not owned; nullptr: no video is ever available
    int maxPointPerCredit = 1500;           // the service's per-request cap; a bigger unsent balance goes in parts
    std::filesystem::path pendingCreditFile;  // device-state file for an unanswered credit; empty: memory only
    std::string engineAdNetworkName;        // the name the engine maker's ad network reports; empty: none

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Register();
    void Login();
    void HideLoginUI();
    /// Signs this device out: the account's values are removed from the store (the beans earned
    /// here and not yet sent stay on the device and go with the next credit), the account panel
    /// closes. Refused, with a message, while a credit or a redemption is under way.
    /// True when signed out.
    bool SignOut();
    /// The reward popup's video button: asks the facade for a rewarded video (CompleteMethod
    /// follows when it closes); with none available only the loading message shows.
    void ShowRewardedVideoAd();
    /// The reward popup's close control: the popup closes, the music resumes, the beans it
    /// granted stay.
    void CloseRewardPopup();
    /// The account screen's redeem button: with a local balance of at least minReeemPoint and a
    /// stored payment account of 7 characters or more, opens the confirmation panel; otherwise a
    /// message says what is missing. Beans not yet on the service are sent first, so that the
    /// panel shows the amount the service will pay.
    void RedeemCheck();
    /// The confirmation panel's back button.
    void HideRedeemConfirmUI();
    /// The confirmation panel's confirm button: redeems the amount the panel shows. A press while a
    /// redemption waits for its answer sends nothing; a confirmation keeps its Idempotency-Key
    /// until it gets a definite answer, and a retry of the same amount sends the same key.
    void Redeem();
    /// Whether a redemption waits for its answer.
    bool IsRedeeming() const { return redeeming_; }
    /// The payment account field's value-changed event: marks the field changed.
    void PaymentAccountDataChanged();
    /// The payment account field's end-of-edit event: sends a changed number to the server and
    /// stores it once accepted.
    void UpatePaymentAccount();
    /// The player's own list ("user/transactions"), rows added under its table body.
    void UserTransactions();
    /// The public list ("transactions"), rows added under its table body.
    void Transactions();
    /// Whether a crediting routine is running (at most one runs at a time).
    bool IsCrediting() const { return crediting_; }
    /// Shows `text` (a Bijoy text of the table) in the message panel for waitTime seconds, red
    /// while shown when hasError.
    Routine Messege(std::string text, int waitTime = 2, bool hasError = false);

    /// The stored account's id and user name in a request record.
    RequestParams AccountParams() const;
    /// The POST of one endpoint with the game's headers; the HTTP status and body of the answer
    /// (status 0 and "" when nothing came back).
    Future<HttpAnswer> BackendRequest(const std::string& endpoint, const std::string& body,
                                      const HttpClient::Headers& extraHeaders = {});
    /// Asks the service for the account's balance (sending a kept credit first) and shows the
    /// service's balance plus what is still unsent; quiet when it fails. Bound to the account
    /// screen's opening and the lists; runs by itself when the board starts signed in.
    void RefreshBalance();
    /// Whether the balance shown was read from the service since this screen started.
    bool BalanceRefreshed() const { return balanceRefreshed_; }

private:
    bool ValidateForm();
    Routine RegisterRoutine();
    Routine LoginRoutine();
    /// Registration and login: the form checked, the request sent, the answer stored, the panels.
    Routine SignInRoutine(AccountClient::SignIn kind);
    /// The service client of the current settings.
    AccountClient Client();
    /// The facade's completion callback, on the main loop, once per video.
    void CompleteMethod(bool completed, const std::string& advertiser);
    /// What a run of the crediting routine is for.
    enum class CreditPurpose {
        Video,    // a video took the unsent balance over the threshold: credit it, close the popup
        Refresh,  // send a kept credit, then read the balance; quiet
        Redeem,   // send every unsent bean, read the balance, then open the confirmation
    };
    /// Sends the unsent balance to "addpoint" (a kept unanswered credit first), once or in parts,
    /// then what `purpose` asks for.
    Routine CreditRoutine(CreditPurpose purpose);
    /// The bean balances and the kept credit, without the screens.
    CreditBook Book();
    /// The message of a credit that failed: what the service refused, or the connection problem.
    void ShowCreditFailure(int refusedCode);
    /// Opens the confirmation with `held`, the service's balance, once it is at least the minimum.
    void OpenRedeemConfirmation(float held, int refusedCode);
    Routine RedeemRoutine(std::string idempotencyKey);
    Routine UpdatePaymentAccountRoutine();
    /// A credit answered just before the game stopped: stores the balances it had computed.
    void RecoverPendingCredit();
    /// Hides the loading panel, the message panel and the reward popup; resumes the music.
    void EndRewardScreen();
    /// The music again after the reward popup, when the player has it on.
    void ResumeMusic();
    /// The stored balance on the screens.
    void ShowBalance();
    void ShowMessage(const char* key, int seconds, bool error);
    /// The screens: the AccountView among this object's components, or one that shows nothing.
    AccountView& View() const;

    bool paymentAccountFieldChanged = false;  // the player edited the payment account since it was last sent
    bool crediting_ = false;
    CreditPurpose creditPurpose_ = CreditPurpose::Video;
    bool redeeming_ = false;
    bool balanceRefreshed_ = false;
    bool videoCreditWaiting_ = false;  // a video went over the threshold while a balance read ran
    bool redeemWaiting_ = false;       // redeem was pressed while a balance read ran
    float confirmedRedeemPoint_ = 0;   // what the confirmation panel shows and Redeem asks for
    std::string redeemKey_;            // a redemption's key until its definite answer
    float redeemKeyPoint_ = 0;         // the amount that key was sent with
    unsigned userTransactionsRequests_ = 0;  // list requests sent; only the latest one's answer fills its list
    unsigned transactionsRequests_ = 0;
    PendingCreditFile pending_;
};

}  // namespace Match3
