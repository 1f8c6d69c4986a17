#include "scenes/game_settings.hpp"

#include <stdexcept>
#include <string_view>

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
    if (doc.contains("support") && doc["support"].contains("email")) {
        const auto& v = doc["support"]["email"];
        std::string email = v.is_string() ? v.get<std::string>() : std::string();
        auto at = email.find('@');
        bool ok = at != std::string::npos && at > 0 && at + 1 < email.size() && email.find('@', at + 1) == std::string::npos;
        for (char c : email)
            ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::string_view("._%+-@").find(c) != std::string_view::npos);
        if (!ok) throw std::runtime_error("support.email must be an e-mail address (letters, digits, . _ % + - and one @)");
        s.supportEmail = email;
    }
    s.ads = AdsSceneSettings::FromJson(doc);
    s.adBackend = AdBehaviour::FromJson(doc.value("ads", nlohmann::json()));
    return s;
}

}  // namespace Scenes
