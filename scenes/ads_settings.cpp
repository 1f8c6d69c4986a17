/*
 * Turns the settings JSON into an AdsSceneSettings by starting from the struct's defaults and
 * overwriting the fields that are present. Strings go through one helper, and the flag and the
 * number are checked in place. A wrong type throws, so the caller never receives a half-read
 * result.
 */
#include "scenes/ads_settings.hpp"

#include <stdexcept>

namespace Scenes {

namespace {

// An absent key leaves out untouched, which is how defaults survive. A JSON null counts as present
// and is refused. A number under liveAppId gives the message "ads.liveAppId must be a string".
void Read(const nlohmann::json& block, const char* blockName, const char* key, std::string& out) {
    if (!block.contains(key)) return;
    if (!block.at(key).is_string())
        throw std::runtime_error(std::string(blockName) + "." + key + " must be a string");
    out = block.at(key).get<std::string>();
}

}  // namespace

AdsSceneSettings AdsSceneSettings::FromJson(const nlohmann::json& settings) {
    AdsSceneSettings s;
    if (settings.contains("ads")) {
        const auto& ads = settings.at("ads");
        if (!ads.is_object()) throw std::runtime_error("ads must be an object");
        Read(ads, "ads", "liveAppId", s.liveAppId);
        Read(ads, "ads", "liveRewardedUnitId", s.liveRewardedUnitId);
        Read(ads, "ads", "genericLiveAppId", s.genericLiveAppId);
        Read(ads, "ads", "genericLiveRewardedUnitId", s.genericLiveRewardedUnitId);
        Read(ads, "ads", "freeHeartsRoad", s.freeHeartsRoad);
        Read(ads, "ads", "engineAdNetworkName", s.engineAdNetworkName);
        // The comparison is exact, so "SDK" is refused; the default passes when the key is absent.
        if (s.freeHeartsRoad != "sdk" && s.freeHeartsRoad != "facade")
            throw std::runtime_error("ads.freeHeartsRoad must be \"sdk\" or \"facade\"");
        if (ads.contains("testAd")) {
            if (!ads.at("testAd").is_boolean()) throw std::runtime_error("ads.testAd must be true or false");
            s.testAd = ads.at("testAd").get<bool>();
        }
        if (ads.contains("freeHeartValue")) {
            // 10 is accepted, while 10.0 and "10" are refused.
            if (!ads.at("freeHeartValue").is_number_integer())
                throw std::runtime_error("ads.freeHeartValue must be a whole number");
            s.freeHeartValue = ads.at("freeHeartValue").get<int>();
        }
    }
    if (settings.contains("links")) {
        const auto& links = settings.at("links");
        if (!links.is_object()) throw std::runtime_error("links must be an object");
        Read(links, "links", "storeAppUrl", s.storeAppUrl);
        Read(links, "links", "privacyUrl", s.privacyUrl);
        Read(links, "links", "applicationId", s.applicationId);
    }
    return s;
}

}  // namespace Scenes
