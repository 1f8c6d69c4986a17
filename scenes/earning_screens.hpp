#pragma once
// The board screen's choco-bean parts: the balance heads-up display (beans, taka, the user menu
// button, the widget on the heart count), the reward popup, and the busy panel that lies above every screen while a
// request runs. Called by the Match3 scene builder in drawing order (later is on top).
#include "platform/engine/engine.hpp"
#include "platform/ui/widgets.hpp"
#include "scenes/game_settings.hpp"

namespace Match3 {
class Api;
class BeanNotice;
class MainGrid;
}  // namespace Match3

namespace Scenes {

class AccountPresenter;

struct EarningHud {
    Text* beans = nullptr;         // "DiamondPointText"
    Button* userMenu = nullptr;    // "UserMenuButton"
};
struct RewardPopup {
    GameObject* popup = nullptr;   // "RewardPopup"
    Text* beans = nullptr;         // the popup's choco-bean label
    Text* videoPays = nullptr;     // what a video earns, filled by WireEarning
    Button* video = nullptr;       // "WatchVideoButton"
    Button* close = nullptr;       // "CloseButton"
};

/// The balance and taka labels (a bean icon beside the beans) and the user menu button, a person
/// icon (shown by its UserMenu to a signed-in player). Part of the heads-up display: build it
/// before every panel, which must be drawn over it.
EarningHud AddEarningHud(GameObject& canvas);
/// Puts the HeartScore widget on the board's heart count ("HeartScoreText"), once that is built.
void AddHeartScore(GameObject& canvas);
/// The reward popup, hidden; its buttons are wired by WireEarning.
RewardPopup AddRewardPopup(GameObject& canvas);
/// The one busy panel ("BusyPanel"), hidden; build it after every screen it must cover.
GameObject& AddBusyPanel(GameObject& canvas);
/// The notice of beans just earned ("BeanNotice"), hidden; build it after the busy panel.
Match3::BeanNotice& AddBeanNotice(GameObject& canvas);
/// Hands the parts to the board and the account screens, the crediting settings and the engine's
/// ad mediation facade (none provided: no video is ever available) to the Api, and wires the
/// popup's buttons.
void WireEarning(Engine& engine, const GameSettings& settings, Match3::Api& api, AccountPresenter& screens,
                 Match3::MainGrid& grid, const EarningHud& hud, const RewardPopup& reward, GameObject& busy);

}  // namespace Scenes
