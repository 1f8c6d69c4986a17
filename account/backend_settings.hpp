#pragma once
// The backend's addresses and key pairs and the device-token letters and ranges, as read from the
// settings file (shared with the server). The scene builder copies them into Api and Manager.
#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/manager.hpp"

namespace Match3 {

struct BackendSettings {
    struct Endpoint {
        std::string baseUrl, keyId, keySecret;
    };
    Endpoint live, development;
    bool useLive = true;          // what the scene's Api takes for its `live` field
    double timeoutSeconds = 30;
    std::array<DeviceTokenRange, 6> tokens{};

    /// Reads and checks the "backend" and "deviceTokens" blocks; throws std::runtime_error whose
    /// message names the field at fault and what it must be.
    static BackendSettings FromJson(const nlohmann::json& settings);
};

}  // namespace Match3
