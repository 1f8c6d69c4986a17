#pragma once
// What the scene builders copy into the components' public fields: the part of the settings file
// the game uses. Read once at start-up by the application; configuration is scene data, so no
// component reads it by itself.
#include <nlohmann/json.hpp>

#include "account/backend_settings.hpp"
#include "platform/ads/ad_behaviour.hpp"
#include "scenes/ads_settings.hpp"

namespace Scenes {

struct GameSettings {
    Match3::BackendSettings backend;
    int redeemMinimum = 5000;  // the server's minimum as well
    /// The server's per-request credit cap ("server.creditCapPerRequest"; the server's own default
    /// when absent): the client never asks for more in one credit.
    int creditCapPerRequest = 1500;
    /// The support address of the feedback mail ("support.email"): an address of letters,
    /// digits and . _ % + - around one @, so that it can stand unescaped in a mailto address.
    std::string supportEmail = "support@jewelmatch.example";
    AdsSceneSettings ads;      // ad ids, the free-hearts road, store and privacy addresses
    AdBehaviour adBackend;     // how the desktop ad backends behave (the app hands it to them)

    /// Reads the settings file's document; throws std::runtime_error naming what is wrong.
    static GameSettings FromJson(const nlohmann::json& doc);
};

}  // namespace Scenes
