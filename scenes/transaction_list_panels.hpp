#pragma once
// The two transaction list panels of the account screens and the row templates their lists are
// filled from: a title and an intro, a scroll view with the rows, a loading indicator and a Close
// button; the panel's Transactions component clears the list each time it opens.
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/ui/widgets.hpp"

namespace Scenes {

struct ListPanel {
    GameObject* panel;    // the modal panel, hidden
    GameObject* loading;  // "LoadingIndicator"
    GameObject* body;     // the scroll view's content, where the rows go
};

/// A list panel `name` on the canvas; its title and intro labels go to `title` and `intro` (for
/// the screen translation), with column heads over the list when `columnHeads`.
ListPanel MakeListPanel(GameObject& canvas, const std::string& name, Ref<Text>& title, Ref<Text>& intro,
                        bool columnHeads);
/// The player's list: one row per redemption, a cell per line with its caption on the left and
/// its value in "Right".
Prefab UserTransactionRow();
/// The public list: one line per redemption, each column an image-carrying cell with its label.
Prefab PublicTransactionRow();
/// The row shown when a list has no entries at all.
Prefab NoEntriesRow(const std::string& name);

}  // namespace Scenes
