#pragma once
// Builders for the advertising and settings parts of the screens, called from the scenes:
// the free-hearts row and the rewarded controllers of the board, the banner keeper, the general
// rewarded controller's bonus button, and the settings screen with its opener button. Settings
// come from AdsSceneSettings and are copied into the components' fields.
#include "platform/ui/widgets.hpp"
#include "scenes/ads_settings.hpp"

class GameObject;
class BackKey;

namespace Scenes {

/// The heart count and the free-hearts button under the board, AdMobCon with its debug label,
/// AdsForFreeHearts and their "video not ready" panel.
void AddFreeHearts(GameObject& canvas, const AdsSceneSettings& settings);
/// AdsBanner on an object of its own.
void AddBannerKeeper(GameObject& canvas);
/// AdMob with its "Bonus video" button; a completed video shows a thank-you note for a few seconds.
void AddBonusVideo(GameObject& canvas, const AdsSceneSettings& settings, Vec2 buttonPosition);
/// The settings screen "GlobalPanel" (hidden), the Global component on an always-shown object,
/// and the "SettingsButton" at `buttonPosition` that opens the screen. `userMenuButton` may be null.
void AddSettingsScreen(GameObject& canvas, const AdsSceneSettings& settings, Button* userMenuButton,
                       Vec2 buttonPosition);
/// The back key closes the settings screen as its Close button does.
void AddSettingsScreenToBackKey(BackKey& back, GameObject& canvas);

}  // namespace Scenes
