#pragma once
// The account screens of the board scene: the account panel (opened by the user menu button), the
// redeem confirmation panel, the big message panel and the two transaction list panels. Built in
// drawing order by the Match3 scene builder (later is on top), then wired to the Api and its
// AccountPresenter.
#include "platform/engine/engine.hpp"
#include "platform/ui/widgets.hpp"
#include "scenes/game_settings.hpp"

namespace Match3 {
class Api;
class Manager;
class UITranslation;
}  // namespace Match3

class BackKey;

namespace Scenes {

class AccountPresenter;
struct EarningHud;

struct AccountScreens {
    GameObject* account = nullptr;           // "AccountPanel"
    GameObject* confirm = nullptr;           // "RedeemConfirmPanel"
    GameObject* bigMessage = nullptr;        // "BigMessagePanel"
    GameObject* userTransactions = nullptr;  // "UserTransactionsPanel"
    GameObject* transactions = nullptr;      // "TransactionsPanel"
    GameObject* signOut = nullptr;           // "SignOutPanel", the warning before signing out
};

/// The account panels, hidden; their static labels go to `translation`.
AccountScreens AddAccountScreens(GameObject& canvas, Match3::UITranslation& translation);
/// The back key closes the account panels, topmost first (the big message is not a panel to close).
void AddAccountScreensToBackKey(BackKey& back, Match3::Api& api, const AccountScreens& screens);
/// The account button opens the account panel for a signed-in player and offers an account
/// (the login panel) to one who is not; the account panel's sign-out asks first, then signs out
/// and offers an account again. The sign-out warning is closed by the back key.
void WireSignInAndOut(Engine& engine, Match3::Api& api, Match3::Manager& manager, const AccountScreens& screens,
                      const EarningHud& hud, BackKey& back);
/// Hands the panels to the presenter and wires their buttons to the Api. The support address
/// comes from the settings.
void WireAccountScreens(Engine& engine, const GameSettings& settings, Match3::Api& api, AccountPresenter& presenter,
                        const AccountScreens& screens, const EarningHud& hud);

}  // namespace Scenes
