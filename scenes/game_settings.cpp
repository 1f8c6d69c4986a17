#include "scenes/game_settings.hpp"

#include <stdexcept>

namespace Scenes {

GameSettings GameSettings::FromJson(const nlohmann::json& doc) {
    GameSettings s;
    s.backend = Match3::BackendSettings::FromJson(doc);
    // The game's copies of the server's amounts: whole beans from 1 to 1e9, so that they fit an int
    // and a float holds them exactly enough.
    auto amount = [&doc](const char* key, int& out) {
        if (!doc.contains("server") || !doc["server"].contains(key)) return;
        const auto& v = doc["server"][key];
        if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 1000000000)
            throw std::runtime_error(std::string("server.") + key + " must be a whole number from 1 to 1000000000");
        out = v.get<int>();
    };
    amount("redeemMinimum", s.redeemMinimum);
    amount("creditCapPerRequest", s.creditCapPerRequest);
    s.ads = AdsSceneSettings::FromJson(doc);
    s.adBackend = AdBehaviour::FromJson(doc.value("ads", nlohmann::json()));
    return s;
}

}  // namespace Scenes
