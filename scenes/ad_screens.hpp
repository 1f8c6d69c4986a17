#pragma once
// Builders for the advertising and settings parts of the screens, called from the scenes:
// the free-hearts row and the rewarded controllers of the board (one road on the board's button,
// the other on the settings screen's), the banner keeper, the general
// rewarded controller's bonus button, and the settings screen with its opener button. Settings
// come from AdsSceneSettings and are copied into the components' fields.
#include <functional>
#include <string>

#include "platform/ui/widgets.hpp"
#include "scenes/ads_settings.hpp"

class GameObject;
class BackKey;

namespace Scenes {

/// The free-hearts road that the board's button does not take: its show operation, and the
/// component's "video not ready" panel field, for the screen that holds its button to fill.
struct SecondFreeHearts {
    std::function<void()> show;
    ObjectRef* messageUI = nullptr;
};

/// The heart count and the free-hearts button under the board, AdMobCon with its debug label,
/// AdsForFreeHearts and their "video not ready" panel. The button takes the road of
/// `settings.freeHeartsRoad`; the other road is returned, for the settings screen's button.
SecondFreeHearts AddFreeHearts(GameObject& canvas, const AdsSceneSettings& settings);
/// AdsBanner on an object of its own.
void AddBannerKeeper(GameObject& canvas);
/// AdMob with its "Bonus video" button; a completed video shows a thank-you note for a few seconds.
void AddBonusVideo(GameObject& canvas, const AdsSceneSettings& settings, Vec2 buttonPosition);
/// The settings screen "GlobalPanel" (hidden), the Global component on an always-shown object,
/// and the "SettingsButton" at `buttonPosition` that opens the screen. `userMenuButton` may be null.
/// With `freeHearts`, the screen has a "MoreFreeHeartsButton" for that road, with its own "video
/// not ready" note in the screen's window. A link that cannot be opened shows a note with
/// `supportEmail` over the link buttons.
void AddSettingsScreen(GameObject& canvas, const AdsSceneSettings& settings, Button* userMenuButton,
                       Vec2 buttonPosition, const SecondFreeHearts* freeHearts = nullptr,
                       const std::string& supportEmail = {});
/// The back key closes the settings screen as its Close button does.
void AddSettingsScreenToBackKey(BackKey& back, GameObject& canvas);

}  // namespace Scenes
