/*
 * Turns the parsed settings document into one GameSettings value. Each block is optional: what is
 * absent keeps the default from the struct, while a present but bad amount or address throws and
 * so yields no settings at all. The backend and ad parts are read by their own types from the same
 * document.
 */
#include "scenes/game_settings.hpp"

#include <stdexcept>
#include <string_view>

namespace Scenes {

GameSettings GameSettings::FromJson(const nlohmann::json& doc) {
    GameSettings s;
    s.backend = Match3::BackendSettings::FromJson(doc);
    // The game's copies of the server's amounts: whole beans from 1 to 1e9, so that they fit an int
    // and a float holds them exactly enough.
    auto amount = [&doc](const char* key, int& out) {
        if (!doc.contains("server") || !doc["server"].contains(key)) return;
        const auto& v = doc["server"][key];
        // The type is tested before the value is read, and the range is tested as long long, so
        // 3000000000 is rejected instead of being narrowed to int.
        if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 1000000000)
            throw std::runtime_error(std::string("server.") + key + " must be a whole number from 1 to 1000000000");
        out = v.get<int>();
    };
    amount("redeemMinimum", s.redeemMinimum);
    amount("creditCapPerRequest", s.creditCapPerRequest);
    if (doc.contains("support") && doc["support"].contains("email")) {
        const auto& v = doc["support"]["email"];
        // A value that is not a string becomes empty, has no @, and fails with the same error.
        std::string email = v.is_string() ? v.get<std::string>() : std::string();
        auto at = email.find('@');
        // Needs text on both sides of a single @: "a@b" passes (at 1, size 3), "a@" fails because
        // 2 < 2 is false.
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
