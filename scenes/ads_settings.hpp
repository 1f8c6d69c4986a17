#pragma once
// The settings that the advertising and settings screens copy into their components: ad unit and
// app ids, test mode, which road the free-hearts button takes, and the store and privacy
// addresses with the application identifier. From the settings file's "ads" and "links" blocks.
#include <nlohmann/json.hpp>
#include <string>

namespace Scenes {

struct AdsSceneSettings {
    bool testAd = false;
    std::string liveAppId = "ca-app-pub-3940256099942544~3347511713";
    std::string liveRewardedUnitId = "ca-app-pub-3940256099942544/5224354917";
    // The general rewarded controller (AdMob) has ids of its own.
    std::string genericLiveAppId = "ca-app-pub-3940256099942544~3347511713";
    std::string genericLiveRewardedUnitId = "ca-app-pub-3940256099942544/5224354917AA";
    int freeHeartValue = 10;
    /// "sdk": the board's free-hearts button runs AdMobCon and the settings screen's runs
    /// AdsForFreeHearts; "facade": the other way round.
    std::string freeHeartsRoad = "sdk";
    /// The name the facade reports for the engine maker's own ad network ("" : there is none);
    /// its videos earn that network's reward.
    std::string engineAdNetworkName;
    std::string storeAppUrl = "https://play.google.com/store/apps/details?id=";
    std::string privacyUrl = "https://jewelmatch.example.org/privacy";
    std::string applicationId = "org.jewelmatch.match3";

    /// Reads "ads" and "links" of the settings file (all optional); throws std::runtime_error
    /// naming a bad field.
    static AdsSceneSettings FromJson(const nlohmann::json& settings);
};

}  // namespace Scenes
