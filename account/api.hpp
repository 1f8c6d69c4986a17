#pragma once
// Match3::Api: the one component behind the account screens. It talks to the backend (one POST
// pipeline with a JSON body and the signing headers), shows messages, and runs registration and
// login. Its routines run only while its object is shown.
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/routine.hpp"
#include "platform/http/http_client.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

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

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Register();
    void Login();
    void HideLoginUI();
    /// Shows `text` (a Bijoy text of the table) in the message panel for waitTime seconds, red
    /// while shown when hasError.
    Routine Messege(std::string text, int waitTime = 2, bool hasError = false);

    /// The POST of one endpoint with the game's headers; the body of the answer ("" on failure).
    Future<std::string> BackendRequest(const std::string& endpoint, const std::string& body,
                                       const HttpClient::Headers& extraHeaders = {});

private:
    bool ValidateForm();
    Routine RegisterRoutine();
    Routine LoginRoutine();
    void Show(const ObjectRef& panel, bool shown);
    void ShowMessage(const char* key, int seconds, bool error);
};

/// A float as the screens show it: up to seven significant digits, no trailing zeros (1251.05).
std::string GeneralDecimal(float value);

}  // namespace Match3
