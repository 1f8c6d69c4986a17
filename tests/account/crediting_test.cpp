// Crediting choco beans after a rewarded video, against the real match3-server on loopback (a
// relay in front of it where an answer must be slow or lost, a scripted server where the answer
// must be one the real server would not give).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "account/api.hpp"
#include "scenes/game_settings.hpp"
#include "account/bean_bookkeeping.hpp"
#include "account/pending_credit_file.hpp"
#include "app/runtime.hpp"
#include "platform/headless/headless_audio.hpp"
#include "tests/support/input_steps.hpp"
#include "platform/http/http_client.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/engine_holder.hpp"
#include "tests/support/relay_proxy.hpp"
#include "tests/support/scripted_ad_mediation.hpp"
#include "tests/support/scripted_http_server.hpp"
#include "tests/support/temp_dir.hpp"
#include "texts/translate.hpp"

namespace {

using namespace Match3::PrefKeys;

std::string UrlOf(unsigned short port) { return "http://127.0.0.1:" + std::to_string(port) + "/api/"; }

// The Idempotency-Key header and the body of a raw request.
std::pair<std::string, std::string> KeyAndBody(const std::string& request) {
    std::smatch m;
    std::string key = std::regex_search(request, m, std::regex("Idempotency-Key: ([^\r]*)\r\n")) ? m[1].str() : "";
    auto at = request.find("\r\n\r\n");
    return {key, at == std::string::npos ? "" : request.substr(at + 4)};
}

// The credits among raw requests (the game also reads the balance when it starts signed in).
std::vector<std::string> Credits(const std::vector<std::string>& requests) {
    std::vector<std::string> credits;
    for (const auto& r : requests)
        if (r.rfind("POST /api/addpoint ", 0) == 0) credits.push_back(r);
    return credits;
}
std::vector<ScriptedHttpServer::Received> Credits(const std::vector<ScriptedHttpServer::Received>& requests) {
    std::vector<ScriptedHttpServer::Received> credits;
    for (const auto& r : requests)
        if (r.requestLine.rfind("POST /api/addpoint ", 0) == 0) credits.push_back(r);
    return credits;
}

class Crediting : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = std::make_unique<PreferenceStore>(dir / "data" / "prefs.json");
        Prepare();
    }
    // Past the first run, music on, collecting beans.
    void Prepare() {
        prefs->SetInt(kGlobalSettingsFinished, 1);
        prefs->SetInt(kMatch3SettingsFinished, 1);
        prefs->SetInt(kInitialScoringFinished, 1);
        prefs->SetInt(kMusic, 1);
        prefs->SetInt(kCollectChocoBean, 1);
    }
    void StartServer(const std::string& extra = "", const std::string& store = "sqlite") {
        server = std::make_unique<ServerProcess>(store, extra);
    }
    // A signed-in player with an account on the server and the given balances.
    void SignedIn(const std::string& name, float local, float unsent) {
        TestClient client(server->port());
        auto [id, user] = NewAccount(client, name);
        prefs->SetInt(kLoggedIn, 1);
        prefs->SetString(kUserId, id);
        prefs->SetString(kUserUsername, user);
        prefs->SetInt(kServeAds, 1);
        prefs->SetFloat(kDiamondPoint, local);
        prefs->SetFloat(kDiamondPointSaved, unsent);
    }
    static nlohmann::json DevelopmentSettings() {
        return nlohmann::json::parse(std::ifstream(std::string(MATCH3_SOURCE_DIR) + "/config/development.json"));
    }
    void Launch(const std::string& baseUrl, nlohmann::json doc = DevelopmentSettings()) {
        auto s = Scenes::GameSettings::FromJson(doc);
        s.backend.development.baseUrl = baseUrl;
        s.backend.useLive = false;
        s.backend.timeoutSeconds = 5;
        App::RuntimeConfig config;
        config.prefs = prefs.get();
        config.audio = &audio;
        engine.Make(config);
        engine->Provide<AdMediation>(&ads);
        Scenes::RegisterAll(*engine, s);
        engine->LoadScene("Match3");
        engine->Step(1.0 / 60);
        api = engine->Find("Api")->GetComponent<Match3::Api>();
        // A signed-in start reads the balance (and sends a kept credit) first.
        ASSERT_TRUE(StepUntil([&] { return !api->IsCrediting(); }));
    }
    // What the board does when the counter is full: the popup opens with 0.05 beans.
    void OpenPopup() {
        prefs->SetFloat(kDiamondPoint, prefs->GetFloat(kDiamondPoint) + 0.05f);
        prefs->SetFloat(kDiamondPointSaved, prefs->GetFloat(kDiamondPointSaved) + 0.05f);
        engine->Find("RewardPopup")->SetActive(true);
    }
    // Presses the popup's video button; the video closes with the given outcome.
    void Watch(const std::string& advertiser, bool completed = true) {
        ads.Script({{completed, advertiser}});
        Headless::Tap(*engine, Headless::ScreenCentre(*engine->Find("WatchVideoButton")));
        ASSERT_TRUE(ads.Close()) << "the button asked for a video";
    }
    void PopupAndVideo(const std::string& advertiser = "Vungle") {
        OpenPopup();
        Watch(advertiser);
    }
    bool StepUntil(const std::function<bool()>& done, int seconds = 10) { return Headless::StepUntil(*engine, done, seconds); }
    bool CreditDone() {
        return StepUntil([&] { return !api->IsCrediting(); });
    }
    bool Shown(const char* name) { return engine->Find(name)->activeInHierarchy(); }
    std::string Message() { return engine->Find("MessagePanel")->GetComponentInChildren<::Text>()->text; }
    std::string Text(const char* key) { return Match3::Translate::text.at(key); }
    float ServerBalance() {
        TestClient client(server->port());
        auto r = client.Post("user/login", nlohmann::json{{"username", prefs->GetString(kUserUsername)},
                                                          {"password", "PASSWORD1"}, {"method", "quick"}});
        return r.json()["data"]["point"].get<float>();
    }
    // The game stops in order and starts again on the same data folder.
    void Restart(const std::string& baseUrl) {
        engine.reset();
        prefs->Save();
        prefs = std::make_unique<PreferenceStore>(dir / "data" / "prefs.json");
        Launch(baseUrl);
    }
    float Local() { return prefs->GetFloat(kDiamondPoint); }
    float Unsent() { return prefs->GetFloat(kDiamondPointSaved); }
    std::filesystem::path PendingFile() { return dir / "data" / "pending_credit.json"; }
    bool Kept() { return Match3::PendingCreditFile(PendingFile()).Load().has_value(); }

    TempDir dir;
    std::unique_ptr<PreferenceStore> prefs;
    HeadlessAudio audio;
    ScriptedAdMediation ads;
    std::unique_ptr<ServerProcess> server;
    EngineHolder engine;
    Match3::Api* api = nullptr;
};

TEST(RewardTable, EveryNetworkNameIsComparedExactly) {
    struct Case {
        const char* name;
        int reward;
    } cases[] = {{"Admob", 15},     {"Facebook", 10}, {"Chartboost", 9}, {"Engine Ads", 9}, {"AdColony", 8},
                 {"Heyzap", 8},     {"IronSource", 8}, {"AppLovin", 8},  {"MoPub", 8},      {"Vungle", 33},
                 {"admob", 33},     {"", 33},         {"Unknown", 33}};
    for (const Case& c : cases) EXPECT_EQ(Match3::Beans::RewardPointFor(c.name, 33, "Engine Ads"), c.reward) << c.name;
    EXPECT_EQ(Match3::Beans::RewardPointFor("", 33), 33) << "no engine network: an empty name is just unlisted";
}

TEST(BeanBookkeeping, WhatACreditMovesIsCountedInWholeHundredths) {
    // Float sums of the stored balances drift off the hundredths the service counts
    // (1251.05f + 0.05f is not 1251.1f); the bookkeeping of a credit does not.
    EXPECT_NE(1251.05f + 0.05f, 1251.1f);
    EXPECT_EQ(Match3::Beans::LocalBalance(1251.05f, 0.05f), 1251.1f);
    struct Case {
        float unsent, credited, left;
    } cases[] = {{1266.05f, 1266.05f, 0.0f}, {1000.1f, 1000.0f, 0.1f}, {0.05f, 1.0f, 0.0f}, {2650.0f, 1300.0f, 1350.0f}};
    for (const Case& c : cases) EXPECT_EQ(Match3::Beans::UnsentAfterCredit(c.unsent, c.credited), c.left) << c.unsent;
    EXPECT_EQ(Match3::Beans::CreditAmount(2650.05f, 1300), 1300.0f);
    EXPECT_EQ(Match3::Beans::CreditAmount(999.95f, 1300), 999.95f);
}

TEST_F(Crediting, VideosBelowTheThresholdRaiseBothBalancesByTheRewardAndSendNothing) {
    ScriptedHttpServer silent;
    prefs->SetInt(kLoggedIn, 1);
    prefs->SetFloat(kDiamondPoint, 100.0f);
    prefs->SetFloat(kDiamondPointSaved, 0.0f);
    Launch(silent.baseUrl());
    OpenPopup();
    EXPECT_EQ(Local(), 100.05f);
    Watch("Admob");
    EXPECT_EQ(Local(), 115.0f);
    EXPECT_EQ(Unsent(), 15.0f);
    EXPECT_FALSE(Shown("RewardPopup"));
    EXPECT_FALSE(Shown("BusyPanel"));
    EXPECT_EQ(engine->Find("DiamondPointText")->GetComponent<::Text>()->text, "115");
    EXPECT_GE(audio.Count("bg_music", "play"), 2) << "the music plays again";

    // A network the table does not change keeps the reward that was set last; a new screen earns 50.
    PopupAndVideo("Vungle");
    EXPECT_EQ(api->rewardPoint, 15);
    EXPECT_EQ(Unsent(), 30.0f);
    Restart(silent.baseUrl());
    PopupAndVideo("Vungle");
    EXPECT_EQ(Unsent(), 80.0f);

    // A video closed early keeps only the popup's 0.05 and leaves the reward alone.
    api->rewardPoint = 15;
    OpenPopup();
    Watch("Facebook", false);
    EXPECT_FLOAT_EQ(Unsent(), 80.05f);
    EXPECT_EQ(api->rewardPoint, 15);
    EXPECT_FALSE(Shown("RewardPopup"));

    // No video to show: only the message, for three seconds and not red.
    ads.available = false;
    OpenPopup();
    Headless::Tap(*engine, Headless::ScreenCentre(*engine->Find("WatchVideoButton")));
    EXPECT_FALSE(ads.Showing());
    EXPECT_TRUE(Shown("MessagePanel"));
    EXPECT_EQ(Message(), Text("rewarded_video_loading"));
    EXPECT_EQ(engine->Find("MessagePanel")->GetComponentInChildren<::Text>()->color, Color::Black());
    EXPECT_TRUE(Shown("RewardPopup"));
    EXPECT_FALSE(Shown("BusyPanel"));
    engine->StepSeconds(3.05);
    EXPECT_FALSE(Shown("MessagePanel"));
    EXPECT_FLOAT_EQ(Unsent(), 80.1f);
    EXPECT_TRUE(Credits(silent.received()).empty());
}

TEST_F(Crediting, AVideoFromTheEngineMakersNetworkNamedInTheSettingsEarnsItsNineBeans) {
    // The shipped settings name it, and the desktop facade serves it.
    nlohmann::json doc = DevelopmentSettings();
    std::string shipped = doc["ads"].value("engineAdNetworkName", "");
    ASSERT_FALSE(shipped.empty());
    bool served = false;
    for (const auto& n : doc["ads"]["networks"]) served = served || n["name"] == shipped;
    EXPECT_TRUE(served) << shipped << " is not among the facade's networks";

    ScriptedHttpServer silent;
    prefs->SetInt(kLoggedIn, 1);
    prefs->SetFloat(kDiamondPoint, 100.0f);
    prefs->SetFloat(kDiamondPointSaved, 0.0f);
    doc["ads"]["engineAdNetworkName"] = "Studio Network";
    Launch(silent.baseUrl(), doc);
    PopupAndVideo(shipped);  // only the name the settings give counts: this one is unlisted now
    EXPECT_EQ(Unsent(), 50.0f);
    PopupAndVideo("Studio Network");
    EXPECT_EQ(api->rewardPoint, 9);
    EXPECT_EQ(Local(), 159.0f);
    EXPECT_EQ(Unsent(), 59.0f);
    EXPECT_TRUE(Credits(silent.received()).empty());
}

// The popup says what it pays: the 0.05 granted now and what a video earns (8 to 15 by the
// table, or the 50 a network outside it keeps); a completed video says what it earned.
TEST_F(Crediting, ThePopupSaysWhatItPaysAndAVideoSaysWhatItEarned) {
    ScriptedHttpServer silent;
    prefs->SetInt(kLoggedIn, 1);
    Match3::Translate::SetCurrent(*prefs, Match3::Language::English);
    Launch(silent.baseUrl());
    GameObject* popup = engine->Find("RewardPopup");
    EXPECT_EQ(popup->FindDescendant("Granted")->GetComponent<::Text>()->text, "+0.05 choco beans for you now");
    EXPECT_EQ(popup->FindDescendant("VideoPays")->GetComponent<::Text>()->text, "A video earns 8 to 50 more");
    EXPECT_EQ(Match3::Beans::VideoRewardRange(15).most, 15);
    EXPECT_EQ(Match3::Beans::VideoRewardRange(15).fewest, 8);
    GameObject* notice = engine->Find("BeanNotice");
    EXPECT_FALSE(notice->activeSelf());
    for (auto [network, text] : {std::pair{"Admob", "+15 choco beans"}, std::pair{"AppLovin", "+8 choco beans"}}) {
        SCOPED_TRACE(network);
        PopupAndVideo(network);
        ASSERT_TRUE(notice->activeSelf());
        EXPECT_EQ(notice->GetComponentInChildren<::Text>()->text, text);
    }
    engine->StepSeconds(3.05);
    EXPECT_FALSE(notice->activeSelf()) << "the notice goes after three seconds";
    OpenPopup();
    Watch("Facebook", false);
    EXPECT_FALSE(notice->activeSelf()) << "a video closed early earned nothing to tell";
}

TEST_F(Crediting, ReachingTheThresholdCreditsTheUnsentBalanceAndTheServersBalanceComesBack) {
    StartServer();
    SignedIn("CREDITOK1", 990.0f, 990.0f);
    RelayProxy relay(server->port());
    Launch(relay.baseUrl());
    OpenPopup();
    Watch("Facebook");
    EXPECT_EQ(Unsent(), 1000.0f) << "(990.05 + 10) - 0.05 is exactly 1000 in single precision";
    EXPECT_TRUE(api->IsCrediting());
    EXPECT_TRUE(Shown("BusyPanel"));
    EXPECT_TRUE(Shown("RewardPopup"));
    ASSERT_TRUE(CreditDone());
    EXPECT_EQ(Unsent(), 0.0f);
    EXPECT_EQ(Local(), 1000.0f);
    EXPECT_EQ(ServerBalance(), 1000.0f);
    EXPECT_FALSE(Shown("BusyPanel"));
    EXPECT_FALSE(Shown("RewardPopup"));
    EXPECT_EQ(engine->Find("DiamondPointText")->GetComponent<::Text>()->text, "1000");
    auto [key, body] = KeyAndBody(Credits(relay.requests()).at(0));
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{32}"))) << key;
    EXPECT_EQ(nlohmann::json::parse(body)["point"].get<float>(), 1000.0f);
    EXPECT_FALSE(Kept());
}

TEST_F(Crediting, ANewAccountsFirstCreditWithAVideoFitsTheCaps) {
    // The development caps once refused 1251 + 50 as more than one request may carry, and every
    // later credit only grew: the beans were stuck for good.
    StartServer();
    SignedIn("FIRSTCRED", 1251.0f, 1251.0f);
    Launch(UrlOf(server->port()));
    PopupAndVideo("Vungle");
    ASSERT_TRUE(CreditDone());
    EXPECT_EQ(ServerBalance(), 1301.0f);
    EXPECT_EQ(Unsent(), 0.0f);
    EXPECT_EQ(Local(), 1301.0f);
}

TEST_F(Crediting, ARefusalKeepsTheBeansUnsentSaysWhyAndTheNextVideoSendsThemAgain) {
    StartServer();
    SignedIn("REFUSED01", 1200.0f, 1200.0f);
    std::string id = prefs->GetString(kUserId);
    prefs->SetString(kUserId, std::string(32, '0'));  // the server refuses a wrong account id
    Launch(UrlOf(server->port()));
    PopupAndVideo();
    ASSERT_TRUE(CreditDone());
    EXPECT_EQ(Unsent(), 1250.0f);
    EXPECT_EQ(Local(), 1250.0f);
    EXPECT_FALSE(Shown("RewardPopup")) << "the popup closes and the music plays again";
    EXPECT_GE(audio.Count("bg_music", "play"), 2);
    EXPECT_FALSE(Shown("BusyPanel"));
    EXPECT_EQ(Message(), Text("account_unknown")) << "the service's reason, not a network problem";
    EXPECT_EQ(engine->Find("MessagePanel")->GetComponentInChildren<::Text>()->color, (Color{255, 0, 0, 255}));
    EXPECT_FALSE(Kept()) << "a refusal credited nothing: no key to repeat";
    engine->StepSeconds(5.05);
    EXPECT_FALSE(Shown("MessagePanel"));

    prefs->SetString(kUserId, id);
    PopupAndVideo();  // (1250 + 0.05 + 50) - 0.05
    ASSERT_TRUE(CreditDone());
    EXPECT_EQ(ServerBalance(), 1300.0f);
    EXPECT_EQ(Unsent(), 0.0f);
}

TEST_F(Crediting, NoAnswerKeepsTheKeyAndTheNextAttemptSendsTheSameKeyAndAmountFirst) {
    StartServer();
    SignedIn("NOANSWER1", 1100.0f, 1100.0f);
    ScriptedHttpServer empty;
    empty.Answer("");  // an empty body, as from a failed connection
    Launch(empty.baseUrl());
    PopupAndVideo();
    ASSERT_TRUE(CreditDone());
    EXPECT_EQ(Message(), Text("error_unknown"));
    EXPECT_EQ(Unsent(), 1150.0f);
    ASSERT_TRUE(Kept());
    auto first = KeyAndBody("Idempotency-Key: " + Match3::PendingCreditFile(PendingFile()).Load()->key + "\r\n\r\n");

    RelayProxy relay(server->port());
    Restart(relay.baseUrl());
    PopupAndVideo();
    ASSERT_TRUE(CreditDone());
    ASSERT_GE(Credits(relay.requests()).size(), 1u);
    auto again = KeyAndBody(Credits(relay.requests())[0]);
    EXPECT_EQ(again.first, first.first);
    EXPECT_EQ(nlohmann::json::parse(again.second)["point"].get<float>(), 1150.0f) << "the kept amount, not the grown one";
    EXPECT_EQ(ServerBalance(), 1150.0f);
    EXPECT_EQ(Unsent(), 50.0f) << "the second video's beans wait for the next credit";
    EXPECT_EQ(Local(), 1200.0f);
}

TEST_F(Crediting, AnAnswerLostAfterTheServerCommittedIsNeverCountedTwiceAlsoAcrossARestart) {
    StartServer();
    SignedIn("LOSTANSW1", 1200.0f, 1200.0f);
    auto relay = std::make_unique<RelayProxy>(server->port());
    relay->ScriptOnly("/api/addpoint");
    relay->Script({{RelayProxy::Fate::Drop}, {RelayProxy::Fate::Drop}});
    Launch(relay->baseUrl());
    PopupAndVideo();
    ASSERT_TRUE(CreditDone());
    EXPECT_EQ(ServerBalance(), 1250.0f) << "the server committed";
    EXPECT_EQ(Unsent(), 1250.0f) << "the game never heard of it";
    EXPECT_EQ(Message(), Text("error_unknown"));

    PopupAndVideo();  // the second attempt is lost as well
    ASSERT_TRUE(CreditDone());
    Restart(relay->baseUrl());
    PopupAndVideo();  // and the third, after a restart, comes through
    ASSERT_TRUE(CreditDone());
    auto requests = Credits(relay->requests());
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) EXPECT_EQ(KeyAndBody(r), KeyAndBody(requests[0])) << "one key, one body";
    EXPECT_EQ(ServerBalance(), 1250.0f) << "credited once";
    EXPECT_EQ(Unsent(), 100.0f);
    EXPECT_EQ(Local(), ServerBalance() + Unsent());
}

TEST_F(Crediting, VideosCompletedWhileACreditWaitsTravelWithTheNextCredit) {
    StartServer();
    SignedIn("TWOWAIT01", 1000.0f, 1000.0f);
    RelayProxy relay(server->port());
    relay.ScriptOnly("/api/addpoint");
    relay.Script({{RelayProxy::Fate::Pass, 1500}});
    Launch(relay.baseUrl());
    PopupAndVideo();
    ASSERT_TRUE(api->IsCrediting());
    // Two more videos close while the answer is on its way (the facade's callbacks come late).
    for (int i = 0; i < 2; ++i) {
        api->ShowRewardedVideoAd();
        ASSERT_TRUE(ads.Close());
        EXPECT_TRUE(api->IsCrediting());
    }
    ASSERT_TRUE(CreditDone());
    EXPECT_EQ(Credits(relay.requests()).size(), 1u) << "one crediting routine at a time";
    EXPECT_EQ(ServerBalance(), 1050.0f);
    // What was credited leaves the unsent balance in whole hundredths, as the service counts it.
    float expected = Match3::Beans::UnsentAfterCredit(Match3::Beans::AfterVideo(Match3::Beans::AfterVideo(1050.0f, 50), 50), 1050.0f);
    EXPECT_EQ(Unsent(), expected) << "neither lost nor hidden";
    EXPECT_EQ(Unsent(), 99.9f);
    EXPECT_EQ(Local(), 1149.9f);
    EXPECT_FALSE(Shown("BusyPanel"));

    prefs->SetFloat(kDiamondPointSaved, Unsent() + 900.0f);  // more play, then a video over the threshold
    prefs->SetFloat(kDiamondPoint, Local() + 900.0f);
    PopupAndVideo();
    ASSERT_TRUE(CreditDone());
    EXPECT_NEAR(ServerBalance(), 1050.0f + expected + 950.0f, 0.01);
    EXPECT_EQ(Unsent(), 0.0f);
}

TEST_F(Crediting, LeavingTheBoardWhileACreditWaitsKeepsItsKeyForTheNextVisit) {
    StartServer();
    SignedIn("LEAVING01", 1200.0f, 1200.0f);
    RelayProxy relay(server->port());
    relay.ScriptOnly("/api/addpoint");
    relay.Script({{RelayProxy::Fate::Pass, 800}});
    Launch(relay.baseUrl());
    PopupAndVideo();
    ASSERT_TRUE(api->IsCrediting());
    engine->LoadScene("Home");  // the routine ends with its screen; the server still commits
    engine->Step(1.0 / 60);
    ASSERT_TRUE(StepUntil([&] { return relay.answers().size() == relay.requests().size(); }));
    EXPECT_EQ(Unsent(), 1250.0f);
    engine->LoadScene("Match3");
    engine->Step(1.0 / 60);
    api = engine->Find("Api")->GetComponent<Match3::Api>();
    EXPECT_EQ(engine->Find("DiamondPointText")->GetComponent<::Text>()->text, "1250") << "shown at once";
    ASSERT_TRUE(CreditDone()) << "the kept credit goes again as the board starts";
    EXPECT_EQ(Unsent(), 0.0f);
    PopupAndVideo();
    ASSERT_TRUE(CreditDone());
    ASSERT_EQ(Credits(relay.requests()).size(), 2u);
    EXPECT_EQ(KeyAndBody(Credits(relay.requests())[1]), KeyAndBody(Credits(relay.requests())[0]));
    EXPECT_EQ(ServerBalance(), 1250.0f) << "replayed, not credited again";
    EXPECT_EQ(Unsent(), 50.0f);
    EXPECT_EQ(Local(), 1300.0f);
}

TEST_F(Crediting, MoreThanOneRequestMayCarryIsSentInPartsAndWhatIsLeftStaysUnsent) {
    StartServer(R"({"creditCapPerRequest": 1300})");
    SignedIn("CAPPARTS1", 2650.0f, 2650.0f);
    RelayProxy relay(server->port());
    Launch(relay.baseUrl());
    api->maxPointPerCredit = 1300;
    PopupAndVideo();
    ASSERT_TRUE(CreditDone());
    ASSERT_EQ(Credits(relay.requests()).size(), 2u);
    for (const auto& r : Credits(relay.requests())) EXPECT_EQ(nlohmann::json::parse(KeyAndBody(r).second)["point"], 1300.0);
    EXPECT_NE(KeyAndBody(Credits(relay.requests())[0]).first, KeyAndBody(Credits(relay.requests())[1]).first);
    EXPECT_EQ(ServerBalance(), 2600.0f);
    EXPECT_EQ(Unsent(), 100.0f) << "below the threshold, it waits for the next video";
    EXPECT_EQ(Local(), 2700.0f);
}

TEST_F(Crediting, ACreditAnsweredJustBeforeTheGameStoppedIsFinishedFromTheFileAtTheNextStart) {
    prefs->SetFloat(kDiamondPoint, 1300.0f);
    prefs->SetFloat(kDiamondPointSaved, 1300.0f);  // saved before the answer came
    prefs->Save();
    Match3::PendingCredit c{"0123456789abcdef0123456789abcdef", 1300.0f, "SOMEONE1", true, 2.5f, 1302.5f};
    ASSERT_TRUE(Match3::PendingCreditFile(PendingFile()).Save(c));
    ScriptedHttpServer silent;
    Restart(silent.baseUrl());
    EXPECT_EQ(Unsent(), 2.5f);
    EXPECT_EQ(Local(), 1302.5f);
    EXPECT_EQ(engine->Find("DiamondPointText")->GetComponent<::Text>()->text, "1302.5");
    EXPECT_FALSE(Kept());
    EXPECT_TRUE(Credits(silent.received()).empty()) << "nothing is sent again";
}

// Every bean exactly once when an answer is lost or replaced on the way, on both stores: the
// service's balance equals what the device earned, however the answers went.
class CreditExactlyOnce : public Crediting, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql" && !ServerProcess::PostgresAvailable())
            GTEST_SKIP() << "set MATCH3_TEST_POSTGRES_URL to run against PostgreSQL (tools/test.sh does)";
        Crediting::SetUp();
    }
};

TEST_P(CreditExactlyOnce, ACommittedCreditAnsweredWithAFailureOnTheWayIsKeptAndCountedOnce) {
    // A proxy (or the service, unsure of its commit) answers a credit that was committed with a
    // failure: the game keeps the key, and the retry is answered as done.
    struct Case {
        const char* name;
        int status;
        const char* body;
    } cases[] = {
        {"REPLACE01", 500, R"({"status":"error","errorCode":5000,"message":"storage failure"})"},
        {"REPLACE02", 503, R"({"status":"error","errorCode":5001,"message":"outcome unknown; retry with the same Idempotency-Key"})"},
        {"REPLACE03", 502, "<html>Bad Gateway</html>"},
        {"REPLACE04", 200, R"({"status":"success","errorCode":0,"message":"","data":{}})"},
    };
    StartServer("", GetParam());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignedIn(c.name, 1200.0f, 1200.0f);
        RelayProxy relay(server->port());
        relay.ScriptOnly("/api/addpoint");
        relay.Script({RelayProxy::Step(RelayProxy::Fate::Replace, 0, RelayProxy::Answer(c.status, c.body))});
        Launch(relay.baseUrl());
        PopupAndVideo();
        ASSERT_TRUE(CreditDone());
        EXPECT_EQ(ServerBalance(), 1250.0f) << "the service committed";
        EXPECT_EQ(Unsent(), 1250.0f) << "the game could not know";
        EXPECT_TRUE(Kept()) << "so it keeps the key";
        EXPECT_EQ(Message(), Text("error_unknown"));
        EXPECT_FALSE(Shown("RewardPopup"));

        PopupAndVideo();  // the kept credit goes first, then nothing more (50 is below the threshold)
        ASSERT_TRUE(CreditDone());
        auto credits = Credits(relay.requests());
        ASSERT_EQ(credits.size(), 2u);
        EXPECT_EQ(KeyAndBody(credits[1]), KeyAndBody(credits[0])) << "the same key and body";
        EXPECT_EQ(ServerBalance(), 1250.0f) << "counted once";
        EXPECT_EQ(Unsent(), 50.0f);
        EXPECT_EQ(Local(), 1300.0f) << "the service's balance and what is still unsent";
        EXPECT_FALSE(Kept());
        engine.reset();
    }
}

TEST_P(CreditExactlyOnce, ALostAnswerRetriedLongAfterTheKeysWindowCountsOnce) {
    // The service keeps a key for a second here; the device comes back after its window.
    StartServer(R"({"idempotencyRetentionSeconds": 1})", GetParam());
    SignedIn("LATERETRY1", 1200.0f, 1200.0f);
    auto relay = std::make_unique<RelayProxy>(server->port());
    relay->ScriptOnly("/api/addpoint");
    relay->Script({{RelayProxy::Fate::Drop}});
    Launch(relay->baseUrl());
    PopupAndVideo();
    ASSERT_TRUE(CreditDone());
    ASSERT_EQ(ServerBalance(), 1250.0f);
    ASSERT_TRUE(Kept());
    engine.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the key's window is over

    // The next start sends the kept credit again, by itself: it is in the balance already.
    Restart(relay->baseUrl());
    EXPECT_EQ(ServerBalance(), 1250.0f) << "not counted twice";
    EXPECT_FALSE(Kept());
    EXPECT_EQ(Unsent(), 0.0f);
    EXPECT_EQ(Local(), 1250.0f);
    auto credits = Credits(relay->requests());
    ASSERT_EQ(credits.size(), 2u);
    EXPECT_EQ(KeyAndBody(credits[1]), KeyAndBody(credits[0]));

    // Later credits go on as usual, under new keys and sequence numbers.
    prefs->SetFloat(kDiamondPointSaved, 1000.0f);
    prefs->SetFloat(kDiamondPoint, Local() + 1000.0f);
    PopupAndVideo();
    ASSERT_TRUE(CreditDone());
    EXPECT_EQ(ServerBalance(), 2300.0f);
    EXPECT_EQ(Unsent(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Stores, CreditExactlyOnce, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_F(Crediting, ASuccessThatCannotBeStoredIsNotTakenAsDone) {
    // A "success" whose account data is missing or out of range never sets a balance: the credit
    // keeps its key, and the balances stay as they were.
    const char* answers[] = {
        R"({"status":"success","errorCode":0,"message":""})",
        R"({"status":"success","errorCode":0,"message":"","data":{"username":"ODDANSWER1","point":-5000,"serveAds":1}})",
        R"({"status":"success","errorCode":0,"message":"","data":{"username":"ODDANSWER1","point":100,"serveAds":7}})",
        R"({"status":"success","errorCode":0,"message":"","data":{"username":"SOMEONE02","point":100,"serveAds":1}})",
        R"({"status":"success","errorCode":0,"message":"","data":{"username":"ODDANSWER1","serveAds":1}})",
    };
    for (const char* body : answers) {
        SCOPED_TRACE(body);
        ScriptedHttpServer scripted;
        scripted.Answer(body);
        prefs->SetInt(kLoggedIn, 1);
        prefs->SetString(kUserId, std::string(32, 'a'));
        prefs->SetString(kUserUsername, "ODDANSWER1");
        prefs->SetFloat(kDiamondPoint, 1005.0f);
        prefs->SetFloat(kDiamondPointSaved, 1005.0f);
        prefs->SetInt(kServeAds, 1);
        Match3::PendingCreditFile(PendingFile()).Clear();
        Launch(scripted.baseUrl());
        PopupAndVideo();
        ASSERT_TRUE(CreditDone());
        EXPECT_EQ(Local(), 1055.0f);
        EXPECT_EQ(Unsent(), 1055.0f);
        EXPECT_EQ(prefs->GetInt(kServeAds), 1);
        EXPECT_TRUE(Kept());
        EXPECT_EQ(Message(), Text("error_unknown"));
        engine.reset();
    }
}

TEST_F(Crediting, EachRefusalOfTheServiceSaysWhy) {
    struct Case {
        int code;
        const char* key;
    } cases[] = {{4052, "credit_daily_limit"}, {4051, "credit_request_limit"}, {4006, "account_unknown"}, {4099, "error_unknown"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ScriptedHttpServer scripted;
        scripted.Status(422);
        scripted.Answer(R"({"status":"error","errorCode":)" + std::to_string(c.code) + R"(,"message":"no"})");
        prefs->SetInt(kLoggedIn, 1);
        prefs->SetString(kUserId, std::string(32, 'a'));
        prefs->SetString(kUserUsername, "REFUSAL001");
        prefs->SetFloat(kDiamondPoint, 1005.0f);
        prefs->SetFloat(kDiamondPointSaved, 1005.0f);
        Launch(scripted.baseUrl());
        PopupAndVideo();
        ASSERT_TRUE(CreditDone());
        EXPECT_EQ(Message(), Text(c.key));
        EXPECT_FALSE(Shown("RewardPopup")) << "the popup closes";
        EXPECT_FALSE(Kept()) << "a refusal stored nothing";
        EXPECT_EQ(Unsent(), 1055.0f) << "the beans wait for the next credit";
        engine.reset();
    }
}

}  // namespace
