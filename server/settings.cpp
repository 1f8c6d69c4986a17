#include "server/settings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace Server {

Settings LoadSettings(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open the settings file " + path);
    std::stringstream buf;
    buf << in.rdbuf();
    auto doc = nlohmann::json::parse(buf.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) throw std::runtime_error(path + " is not a JSON object");
    Settings s;
    try {
        for (const char* which : {"live", "development"}) {
            if (!doc["backend"].contains(which)) continue;
            const auto& b = doc["backend"][which];
            s.keyPairs.emplace_back(b.at("keyId").get<std::string>(), b.at("keySecret").get<std::string>());
            if (std::string(which) == "development") {
                // The path part of the base URL, e.g. "/api/" of "http://127.0.0.1:8765/api/".
                std::string url = b.at("baseUrl").get<std::string>();
                auto scheme = url.find("://");
                auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
                s.basePath = slash == std::string::npos ? "/" : url.substr(slash);
            }
        }
        if (s.keyPairs.empty()) throw std::runtime_error("backend has no key pair");
        const char* names[6] = {"a", "b", "c", "d", "e", "f"};
        for (int i = 0; i < 6; ++i) {
            const auto& t = doc.at("deviceTokens").at(names[i]);
            std::string letter = t.at("letter").get<std::string>();
            if (letter.size() != 1) throw std::runtime_error(std::string("deviceTokens.") + names[i] + ".letter must be one letter");
            s.tokens[static_cast<std::size_t>(i)] = {letter[0], t.at("min").get<long long>(), t.at("max").get<long long>()};
        }
        if (doc.contains("server")) {
            const auto& sv = doc["server"];
            s.redeemMinimum = sv.value("redeemMinimum", s.redeemMinimum);
            s.creditCapPerRequest = sv.value("creditCapPerRequest", s.creditCapPerRequest);
            s.creditCapPerDay = sv.value("creditCapPerDay", s.creditCapPerDay);
            s.lockoutFailures = sv.value("lockoutFailures", s.lockoutFailures);
            s.lockoutSeconds = sv.value("lockoutSeconds", s.lockoutSeconds);
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    return s;
}

}  // namespace Server
