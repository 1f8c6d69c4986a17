// Api: the two transaction lists. The answer's rows go to the list on the screens, which adds
// them under what it shows; they accumulate until the list panel is shown again (its
// Transactions component clears it). An empty or failed answer leaves the loading indicator up
// and shows no message.
#include "account/api.hpp"

#include "account/transaction_records.hpp"
#include "platform/engine/log.hpp"
#include "protocol/endpoints.hpp"

namespace Match3 {

namespace {
// `latest` counts the list's requests; this one is number `mine`. A panel that was closed and
// opened again was cleared and asked anew: an answer to an earlier request would add its rows a
// second time, so only the latest request's answer fills the list.
Routine ListRoutine(Api& api, AccountView& view, AccountView::List list, const char* endpoint, const unsigned& latest,
                    unsigned mine) {
    std::string body = (co_await api.BackendRequest(endpoint, ToJson(api.AccountParams()))).body;
    std::string name = endpoint;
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
    view.FillList(list, answer->data, answer->entries < 1);
}
}  // namespace

void Api::UserTransactions() {
    RefreshBalance();  // a refund shows in the list: the balance beside it shows it too
    unsigned request = ++userTransactionsRequests_;
    StartRoutine(ListRoutine(*this, View(), AccountView::List::Mine, Protocol::Endpoint::kUserTransactions,
                             userTransactionsRequests_, request));
}

void Api::Transactions() {
    RefreshBalance();
    unsigned request = ++transactionsRequests_;
    StartRoutine(ListRoutine(*this, View(), AccountView::List::Everyone, Protocol::Endpoint::kTransactions,
                             transactionsRequests_, request));
}

}  // namespace Match3
