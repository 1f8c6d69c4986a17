#include "scenes/game_settings.hpp"

#include <stdexcept>

namespace Scenes {

GameSettings GameSettings::FromJson(const nlohmann::json& doc) {
    GameSettings s;
    s.backend = Match3::BackendSettings::FromJson(doc);
    if (doc.contains("server") && doc["server"].contains("redeemMinimum")) {
        const auto& v = doc["server"]["redeemMinimum"];
        if (!v.is_number_integer()) throw std::runtime_error("server.redeemMinimum must be an integer");
        s.redeemMinimum = v.get<int>();
    }
    if (doc.contains("server") && doc["server"].contains("creditCapPerRequest")) {
        const auto& v = doc["server"]["creditCapPerRequest"];
        if (!v.is_number()) throw std::runtime_error("server.creditCapPerRequest must be a number");
        s.creditCapPerRequest = static_cast<int>(v.get<double>());
    }
    return s;
}

}  // namespace Scenes
