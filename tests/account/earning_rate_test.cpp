// The fastest a player can earn, against the caps the service is configured with: a week of it,
// with outages, lost answers and restarts, leaves no bean stuck on the device or lost, and a day of
// it on the real service is credited in full.
//
// The fastest rate: a popup grants 0.05 and its video at most 49.95 more (50 in all, the largest
// reward of any network); popups cannot come faster than one per completed video plus the popup's
// half-second wait, and a completed rewarded video lasts at least 5 s. Counting no time for play,
// that is 50 beans every 5.5 s, 785,455 a day.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "account/api.hpp"
#include "scenes/game_settings.hpp"
#include "account/bean_bookkeeping.hpp"
#include "app/runtime.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/engine_holder.hpp"
#include "tests/support/scripted_ad_mediation.hpp"
#include "texts/translate.hpp"

namespace {

using namespace Match3::PrefKeys;

constexpr double kCycleSeconds = 5.0 + 0.5;
constexpr int kBestReward = 50;
constexpr int kThreshold = 1000;  // the Api's minRewardPointToTransfer
constexpr int kDay = 86400;

nlohmann::json Settings() {
    std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/config/development.json");
    return nlohmann::json::parse(in);
}

// The service's rule as configured: a credit over the per-request cap, or one that would take the
// day's total over the daily cap, is refused whole; a repeated key is answered as the first time.
struct ServiceModel {
    double capPerRequest = 0, capPerDay = 0;
    long long balance = 0;  // hundredths, as the service keeps them
    std::map<long long, long long> dayTotals;
    std::set<std::string> committedKeys;
    int refusals = 0;

    bool Credit(const std::string& key, float point, long long day) {
        if (committedKeys.count(key)) return true;
        long long amount = std::llround(static_cast<double>(point) * 100.0);
        if (point > capPerRequest || dayTotals[day] + amount > std::llround(capPerDay * 100.0)) {
            ++refusals;
            return false;
        }
        dayTotals[day] += amount;
        balance += amount;
        committedKeys.insert(key);
        return true;
    }
};

TEST(EarningRate, AWeekAtTheFastestRateWithOutagesAndLostAnswersLeavesNoBeanStuckOrLost) {
    nlohmann::json cfg = Settings();
    ServiceModel service;
    service.capPerRequest = cfg["server"]["creditCapPerRequest"].get<double>();
    service.capPerDay = cfg["server"]["creditCapPerDay"].get<double>();
    const int capPerRequest = Scenes::GameSettings::FromJson(cfg).creditCapPerRequest;
    ASSERT_GT(service.capPerDay, kDay / kCycleSeconds * kBestReward + 1301) << "a day at the fastest rate must fit";

    // A new account: 1251 on the device, nothing on the service.
    float unsent = 1251.0f;
    double earned = 1251.0;
    struct Pending {
        std::string key;
        float amount;
    };
    std::optional<Pending> pending;
    int keys = 0, lostAnswers = 0;
    auto down = [](double t) {
        double hour = std::fmod(t, kDay) / 3600.0;
        int day = static_cast<int>(t / kDay);
        return (day == 2 && hour >= 12 && hour < 18) || (day == 4 && (hour >= 22)) || (day == 5 && hour < 4);
    };
    // The Api's crediting routine: a kept credit first, then new ones while the rest is over the threshold.
    auto creditRoutine = [&](double t) {
        for (;;) {
            if (!pending) pending = Pending{"k" + std::to_string(keys++), Match3::Beans::CreditAmount(unsent, capPerRequest)};
            if (down(t)) return;  // no answer: the key is kept
            bool ok = service.Credit(pending->key, pending->amount, static_cast<long long>(t / kDay));
            if (ok && keys % 97 == 0 && lostAnswers < 20) {  // committed, but the answer is lost
                ++lostAnswers;
                return;
            }
            if (!ok) {  // a refusal credited nothing
                pending.reset();
                return;
            }
            unsent = Match3::Beans::UnsentAfterCredit(unsent, pending->amount);
            pending.reset();
            if (unsent < kThreshold) return;
        }
    };
    const double week = 7.0 * kDay;
    int videos = 0;
    for (double t = 0; t < week; t += kCycleSeconds, ++videos) {
        unsent += 0.05f;  // the popup
        unsent = Match3::Beans::AfterVideo(unsent, kBestReward);
        earned += kBestReward;
        if (unsent >= kThreshold) creditRoutine(t);
    }
    // The next day the player watches one more video, and that credit goes through.
    unsent = Match3::Beans::AfterVideo(unsent + 0.05f, kBestReward);
    earned += kBestReward;
    creditRoutine(week + kDay / 2.0);

    EXPECT_EQ(service.refusals, 0) << "the client's rule never trips a cap";
    EXPECT_EQ(lostAnswers, 20);
    EXPECT_LT(unsent, static_cast<float>(kThreshold)) << "what is left waits only for the threshold";
    EXPECT_FALSE(pending.has_value());
    // Each credit may round to the hundredth; over the week that stays within a bean.
    EXPECT_NEAR(static_cast<double>(service.balance) / 100.0 + unsent, earned, 1.0)
        << videos << " videos, " << keys << " credits";
}

TEST(EarningRate, ADayAtTheFastestRateIsCreditedInFullByTheRealService) {
    ServerProcess server("sqlite");
    TestClient client(server.port());
    auto [id, user] = NewAccount(client, "FASTEST01");
    auto s = Scenes::GameSettings::FromJson(Settings());
    s.backend.development.baseUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/api/";
    s.backend.useLive = false;
    PreferenceStore prefs;
    prefs.SetInt(kGlobalSettingsFinished, 1);
    prefs.SetInt(kLoggedIn, 1);
    prefs.SetInt(kServeAds, 1);
    prefs.SetInt(kCollectChocoBean, 1);
    prefs.SetString(kUserId, id);
    prefs.SetString(kUserUsername, user);
    prefs.SetFloat(kDiamondPoint, 1251.0f);
    prefs.SetFloat(kDiamondPointSaved, 1251.0f);
    ScriptedAdMediation ads;
    EngineHolder engine;
    App::RuntimeConfig config;
    config.prefs = &prefs;
    engine.Make(config);
    engine->Provide<AdMediation>(&ads);
    Scenes::RegisterAll(*engine, s);
    engine->LoadScene("Match3");
    engine->Step(1.0 / 60);
    auto* api = engine->Find("Api")->GetComponent<Match3::Api>();

    const int videos = static_cast<int>(kDay / kCycleSeconds);
    double earned = 1251.0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (int i = 0; i < videos; ++i) {
        prefs.SetFloat(kDiamondPoint, prefs.GetFloat(kDiamondPoint) + 0.05f);
        prefs.SetFloat(kDiamondPointSaved, prefs.GetFloat(kDiamondPointSaved) + 0.05f);
        api->ShowRewardedVideoAd();
        ASSERT_TRUE(ads.Close());
        earned += kBestReward;
        do {
            engine->Step(1.0 / 60);
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        } while (api->IsCrediting());
        ASSERT_FALSE(engine->Find("MessagePanel")->activeSelf() &&
                     engine->Find("MessagePanel")->GetComponentInChildren<Text>()->text ==
                         Match3::Translate::text.at("error_unknown"))
            << "credit refused after " << i << " videos";
    }
    auto login = client.Post("user/login", nlohmann::json{{"username", user}, {"password", "PASSWORD1"}, {"method", "quick"}});
    double onServer = login.json()["data"]["point"].get<double>();
    float unsent = prefs.GetFloat(kDiamondPointSaved);
    EXPECT_LT(unsent, static_cast<float>(kThreshold));
    EXPECT_NEAR(onServer + unsent, earned, 1.0) << videos << " videos";
}

}  // namespace

namespace {

TEST(EarningSettings, TheClientsCapPerCreditIsTheServiceBlocksCap) {
    nlohmann::json cfg = Settings();
    EXPECT_EQ(Scenes::GameSettings::FromJson(cfg).creditCapPerRequest, cfg["server"]["creditCapPerRequest"].get<int>());
    cfg["server"].erase("creditCapPerRequest");
    EXPECT_EQ(Scenes::GameSettings::FromJson(cfg).creditCapPerRequest, 1500) << "the service's own default";
}

}  // namespace
