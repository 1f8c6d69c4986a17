#pragma once
// What the scene builders copy into the components' public fields: the part of the settings file
// the game uses. Read once at start-up by the application; configuration is scene data, so no
// component reads it by itself.
#include <nlohmann/json.hpp>

#include "account/backend_settings.hpp"

namespace Scenes {

struct GameSettings {
    Match3::BackendSettings backend;
    int redeemMinimum = 5000;  // the server's minimum as well

    /// Reads the settings file's document; throws std::runtime_error naming what is wrong.
    static GameSettings FromJson(const nlohmann::json& doc);
};

}  // namespace Scenes
