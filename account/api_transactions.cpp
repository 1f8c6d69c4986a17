// Api: the two transaction lists. The rows are built from the row templates under the lists'
// table bodies; they accumulate until the list panel is shown again (Transactions clears it). An
// empty or failed answer leaves the loading indicator up and shows no message.
#include "account/api.hpp"

#include "account/transaction_records.hpp"
#include "account/transaction_rows.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "protocol/endpoints.hpp"

namespace Match3 {

namespace {
struct ListParts {
    const char* endpoint;
    ObjectRef loading, body;
    const Prefab& row;
    const Prefab& noEntries;
    void (*fill)(GameObject&, const TransactionsData&);
};

// `latest` counts the list's requests; this one is number `mine`. A panel that was closed and
// opened again was cleared and asked anew: an answer to an earlier request would add its rows a
// second time, so only the latest request's answer fills the list.
Routine ListRoutine(Api& api, ListParts parts, const unsigned& latest, unsigned mine) {
    std::string body = (co_await api.BackendRequest(parts.endpoint, ToJson(api.AccountParams()))).body;
    std::string name = parts.endpoint;
    if (mine != latest) {
        Log::Info("Api: " + name + ": the answer of an earlier request, left out");
        co_return;
    }
    if (body.empty()) {
        Log::Info("Api: " + name + ": no answer");
        co_return;
    }
    std::optional<TransactionsResponse> answer = ParseTransactionsResponse(body);
    if (!answer) {
        Log::Warning("Api: " + name + ": an answer that cannot be read");
        co_return;
    }
    Log::Info("Api: " + name + " answered " + answer->status);
    Log::Info("Api: " + name + ": " + std::to_string(answer->data.size()) + " items read, " +
              std::to_string(answer->skipped) + " left out");
    if (answer->status != "success") co_return;
    if (GameObject* l = parts.loading.Get()) l->SetActive(false);
    GameObject* tableBody = parts.body.Get();
    if (!tableBody) co_return;
    Engine& engine = api.gameObject().engine();
    if (answer->entries < 1) {
        if (parts.noEntries) engine.Instantiate(parts.noEntries, tableBody);
        co_return;
    }
    for (const TransactionsData& item : answer->data) {
        if (!parts.row) break;
        if (GameObject* row = engine.Instantiate(parts.row, tableBody)) parts.fill(*row, item);
    }
}
}  // namespace

void Api::UserTransactions() {
    RefreshBalance();  // a refund shows in the list: the balance beside it shows it too
    unsigned request = ++userTransactionsRequests_;
    StartRoutine(ListRoutine(*this, {Protocol::Endpoint::kUserTransactions, userTransactionsLoadingUI, userTransactionsTableBody,
                                     userTransactionsTableTrPrefab, userTransactionsNoEntriesPrefab,
                                     &FillUserTransactionRow},
                             userTransactionsRequests_, request));
}

void Api::Transactions() {
    RefreshBalance();
    unsigned request = ++transactionsRequests_;
    StartRoutine(ListRoutine(*this, {Protocol::Endpoint::kTransactions, transactionsLoadingUI, transactionsTableBody,
                                     transactionsTableTrPrefab, transactionsNoEntriesPrefab,
                                     &FillPublicTransactionRow},
                             transactionsRequests_, request));
}

}  // namespace Match3
