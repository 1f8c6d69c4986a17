#include "account/backend_settings.hpp"

#include <stdexcept>

namespace Match3 {

BackendSettings BackendSettings::FromJson(const nlohmann::json& doc) {
    BackendSettings s;
    try {
        const auto& b = doc.at("backend");
        for (auto [name, target] : {std::pair{"live", &s.live}, std::pair{"development", &s.development}}) {
            const auto& e = b.at(name);
            *target = {e.at("baseUrl").get<std::string>(), e.at("keyId").get<std::string>(),
                       e.at("keySecret").get<std::string>()};
        }
        s.useLive = b.value("useLive", true);
        s.timeoutSeconds = b.value("timeoutSeconds", 30.0);
        const char* names[6] = {"a", "b", "c", "d", "e", "f"};
        for (int i = 0; i < 6; ++i) {
            const auto& t = doc.at("deviceTokens").at(names[i]);
            std::string letter = t.at("letter").get<std::string>();
            s.tokens[static_cast<std::size_t>(i)] = {letter.empty() ? 'A' : letter[0], t.at("min").get<int>(),
                                                     t.at("max").get<int>()};
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("the settings file lacks backend settings: ") + e.what());
    }
    return s;
}

}  // namespace Match3
