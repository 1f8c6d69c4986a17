/*
 * Resets a transaction list whenever its panel is enabled, showing the loading indicator and
 * destroying the old rows, and hides the indicator on disable; either object may be missing, and
 * its step is then skipped.
 */
#include "account/transactions.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace Match3 {

void Transactions::OnEnable() {
    if (GameObject* l = loadingUI.Get()) l->SetActive(true);
    if (GameObject* body = transactionsTableBody.Get()) {
        std::vector<GameObject*> rows = body->children();  // Destroy may change the list
        for (GameObject* row : rows) gameObject().engine().Destroy(row);
    }
    Log::Info("Transactions: list " + gameObject().name + " cleared");
}

void Transactions::OnDisable() {
    if (GameObject* l = loadingUI.Get()) l->SetActive(false);
}

}  // namespace Match3
