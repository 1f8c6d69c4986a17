#pragma once
// Match3::Transactions: on a transaction list panel. Each time the panel is shown it shows the
// list's loading indicator and removes every row under the table body; each time it is hidden it
// hides the indicator. The rows are built by Api's list routines.
#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"

namespace Match3 {

class Transactions : public Component {
public:
    ObjectRef loadingUI;              // scene: the list's loading indicator
    ObjectRef transactionsTableBody;  // scene: the list's table body

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Match3
