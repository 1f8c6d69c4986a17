#pragma once
// Match3::Api: the one component behind the account screens. It talks to the backend (one POST
// pipeline with a JSON body and the signing headers), shows messages, and runs registration and
// login. Its routines run only while its object is shown.
#include <filesystem>
#include <string>

#include "account/pending_credit_file.hpp"
#include "protocol/records.hpp"
#include "platform/ads/ad_mediation.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/routine.hpp"
#include "platform/http/http_client.hpp"
#include "platform/ui/widgets.hpp"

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
    ObjectRef loadingUI;
    ObjectRef messageUI;
    Ref<Text> message;
    ObjectRef loginUI;
    Ref<InputField> username;  // the login panel's fields: what the player typed
    Ref<InputField> password;
    Ref<Button> userMenuButton;
    Ref<InputField> paymentAccount;
private:
    bool paymentAccountFieldChanged = false;
public:
    int minReeemPoint = 5000;
    ObjectRef RedeemConfirmUI;
    Ref<Text> currentRedeemPointText;
    Ref<Text> diamondPointText;
    ObjectRef bigMessageUI;
    Ref<Text> bigMessage;
    ObjectRef transactionsLoadingUI;
    ObjectRef transactionsTableBody;
    Prefab transactionsTableTrPrefab;
    Prefab transactionsNoEntriesPrefab;
    ObjectRef userTransactionsLoadingUI;
    ObjectRef userTransactionsTableBody;
    Prefab userTransactionsTableTrPrefab;
    Prefab userTransactionsNoEntriesPrefab;
    ObjectRef rewardPopupUI;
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
    /// The reward popup's video button: asks the facade for a rewarded video (CompleteMethod
    /// follows when it closes); with none available only the loading message shows.
    void ShowRewardedVideoAd();
    /// The reward popup's close control: the popup closes, the music resumes, the beans it
    /// granted stay.
    void CloseRewardPopup();
    /// The account screen's redeem button: with a local balance of at least minReeemPoint and a
    /// stored payment account of 7 characters or more, opens the confirmation panel; otherwise a
    /// message says what is missing.
    void RedeemCheck();
    /// The confirmation panel's back button.
    void HideRedeemConfirmUI();
    /// The confirmation panel's confirm button: redeems the whole local balance. A press while a
    /// redemption waits for its answer sends nothing; each sent confirmation has its own
    /// Idempotency-Key.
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
    /// The POST of one endpoint with the game's headers; the body of the answer ("" on failure).
    Future<std::string> BackendRequest(const std::string& endpoint, const std::string& body,
                                       const HttpClient::Headers& extraHeaders = {});

private:
    bool ValidateForm();
    Routine RegisterRoutine();
    Routine LoginRoutine();
    /// The facade's completion callback, on the main loop, once per video.
    void CompleteMethod(bool completed, const std::string& advertiser);
    /// Sends the unsent balance to "addpoint" (a kept unanswered credit first), once or in parts.
    Routine CreditRoutine();
    Routine RedeemRoutine(std::string idempotencyKey);
    Routine UpdatePaymentAccountRoutine();
    /// A credit answered just before the game stopped: stores the balances it had computed.
    void RecoverPendingCredit();
    /// Hides the loading panel, the message panel and the reward popup; resumes the music.
    void EndRewardScreen();
    void ShowBalance();
    void Show(const ObjectRef& panel, bool shown);
    void ShowMessage(const char* key, int seconds, bool error);

    bool crediting_ = false;
    bool redeeming_ = false;
    PendingCreditFile pending_;
};

}  // namespace Match3
