#pragma once
// The backend's addresses and key pairs and the device-token letters and ranges, from the
// settings file (shared with the server). Set once by the application at start-up.
#include <array>
#include <nlohmann/json.hpp>
#include <string>

namespace Match3 {

struct BackendSettings {
    struct Endpoint {
        std::string baseUrl, keyId, keySecret;
    };
    struct TokenRange {
        char letter = 'A';
        int min = 100, max = 1000;  // [min, max)
    };
    Endpoint live, development;
    bool useLive = true;          // what the scene's Api takes for its `live` field; absent: production
    double timeoutSeconds = 30;
    std::array<TokenRange, 6> tokens{};
    /// The service's per-request credit cap ("server.creditCapPerRequest", the service's own
    /// default when absent): the client never asks for more in one credit.
    int creditCapPerRequest = 1500;

    /// Reads the "backend" and "deviceTokens" blocks; throws std::runtime_error naming a problem.
    static BackendSettings FromJson(const nlohmann::json& settings);
    static const BackendSettings& Current();
    static void SetCurrent(const BackendSettings& settings);
};

}  // namespace Match3
