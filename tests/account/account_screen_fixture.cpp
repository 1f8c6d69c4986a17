/*
 * Builds a player's preferences, starts the Match3 scene on them and lets a test press, read and
 * wait. The order matters: SetUp makes the store, StartServer must come before SignedIn, and the
 * sign-in must be written before Launch so that the scene starts with it. ServerBalance and
 * ServerList ask the server through a client of their own, so a test can compare what the game
 * shows with what the server holds.
 */
#include "tests/account/account_screen_fixture.hpp"

#include <chrono>
#include <fstream>

#include "app/runtime.hpp"
#include "app/script_player.hpp"
#include "platform/ui/widgets.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"
#include "texts/translate.hpp"
#include "tests/support/input_steps.hpp"

using namespace Match3::PrefKeys;

void AccountScreen::SetUp() {
    prefs = std::make_unique<PreferenceStore>(dir / "data" / "prefs.json");
    // With the one-time blocks marked as done, a test starts from the values it wrote itself. The
    // logged-in flag is left unset, so a test that calls neither sign-in helper starts signed out.
    prefs->SetInt(kGlobalSettingsFinished, 1);
    prefs->SetInt(kMatch3SettingsFinished, 1);
    prefs->SetInt(kInitialScoringFinished, 1);
    prefs->SetInt(kCollectChocoBean, 1);
}

void AccountScreen::SignedIn(const std::string& name, int serverBeans, float localBeans, const std::string& payout) {
    TestClient client(server->port());
    auto [id, user] = NewAccount(client, name);
    // Credits at most 2000 beans a request: 5000 goes as 2000, 2000 and 1000, and 0 sends nothing.
    for (int left = serverBeans; left > 0; left -= 2000) {
        auto r = client.Post("addpoint", nlohmann::json{{"id", id}, {"username", user}, {"point", std::min(left, 2000)}});
        // A failed assertion leaves this helper alone, before the sign-in is stored; the calling
        // test goes on.
        ASSERT_EQ(r.json()["status"], "success") << r.body;
    }
    if (!payout.empty()) {
        auto r = client.Post("user/updatepaymentoptions",
                             nlohmann::json{{"id", id}, {"username", user}, {"paymentMethod", "bkash"}, {"paymentAccount", payout}});
        ASSERT_EQ(r.json()["status"], "success") << r.body;
    }
    prefs->SetInt(kLoggedIn, 1);
    prefs->SetString(kUserId, id);
    prefs->SetString(kUserUsername, user);
    prefs->SetString(kUserAccountNumber, "123456789");
    prefs->SetString(kUserPaymentAccount, payout);
    prefs->SetInt(kServeAds, 1);
    // The local balance is independent of serverBeans, so a test can let the two differ.
    prefs->SetFloat(kDiamondPoint, localBeans);
}

void AccountScreen::SignedInOffline(float localBeans, const std::string& payout) {
    prefs->SetInt(kLoggedIn, 1);
    prefs->SetString(kUserId, "0123456789abcdef0123456789abcdef");
    prefs->SetString(kUserUsername, "PLAYER0001");
    prefs->SetString(kUserAccountNumber, "123456789");
    prefs->SetString(kUserPaymentAccount, payout);
    prefs->SetInt(kServeAds, 1);
    prefs->SetFloat(kDiamondPoint, localBeans);
}

void AccountScreen::Launch(const std::string& baseUrl, int redeemMinimum) {
    Scenes::GameSettings settings = Scenes::GameSettings::FromJson(
        nlohmann::json::parse(std::ifstream(std::string(MATCH3_SOURCE_DIR) + "/config/development.json")));
    // The address takes effect through the development settings, which is why useLive is turned
    // off next to it.
    settings.backend.development.baseUrl = baseUrl;
    settings.backend.useLive = false;
    settings.backend.timeoutSeconds = 5;
    settings.redeemMinimum = redeemMinimum;
    App::RuntimeConfig config;
    // The engine gets plain pointers to members declared before it, which are therefore destroyed
    // after it.
    config.prefs = prefs.get();
    config.audio = &audio;
    engine.Make(config);
    Scenes::RegisterAll(*engine, settings);
    engine->LoadScene("Match3");
    engine->Step(1.0 / 60);
    api = engine->Find("Api")->GetComponent<Match3::Api>();
    // A signed-in start reads the balance first.
    ASSERT_TRUE(StepUntil([&] { return !api->IsCrediting(); }));
}

void AccountScreen::PressRedeem() {
    Press("AccountRedeemButton");
    ASSERT_TRUE(StepUntil([&] { return !api->IsCrediting() && (Shown("RedeemConfirmPanel") || MessageShown()); }));
}

std::vector<ScriptedHttpServer::Received> AccountScreen::WithoutBalanceReads(
    const std::vector<ScriptedHttpServer::Received>& received) {
    std::vector<ScriptedHttpServer::Received> out;
    // The space after the path ends the match there, so a longer path that merely begins the same
    // way is kept.
    for (const auto& r : received)
        if (r.requestLine.find("/api/user/balance ") == std::string::npos) out.push_back(r);
    return out;
}

void AccountScreen::Step(double seconds) {
    // Adding 0.5 rounds to the nearest frame: 0.1 s gives 6 frames even if the product falls just
    // under 6.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine->Step(1.0 / 60);
}

bool AccountScreen::StepUntil(const std::function<bool()>& done, double realSeconds) {
    return Headless::StepUntil(*engine, done, realSeconds);
}

void AccountScreen::Press(const std::string& name) {
    GameObject* o = App::FindByPath(*engine, name);
    ASSERT_TRUE(o && o->activeInHierarchy()) << "no shown " << name;
    Button* b = o->GetComponent<Button>();
    ASSERT_TRUE(b) << name << " is not a button";
    // Clicks the component directly, without a tap at a screen position.
    b->Click();
}

bool AccountScreen::Shown(const std::string& name) {
    GameObject* o = App::FindByPath(*engine, name);
    return o && o->activeInHierarchy();
}

::Text* AccountScreen::Label(const std::string& path) {
    GameObject* o = App::FindByPath(*engine, path);
    if (::Text* t = o ? o->GetComponent<::Text>() : nullptr) return t;
    ADD_FAILURE() << "no label " << path;
    // A value must be returned, so the failure is recorded and an empty label stands in; callers
    // can read its text without a null check.
    static ::Text none;
    return &none;
}

std::string AccountScreen::Message() { return engine->Find("MessagePanel")->GetComponentInChildren<::Text>()->text; }

bool AccountScreen::MessageRed() {
    Color c = engine->Find("MessagePanel")->GetComponentInChildren<::Text>()->color;
    return c.r == 255 && c.g == 0 && c.b == 0;
}

// An unknown key throws here instead of comparing against an empty text.
std::string AccountScreen::TextOf(const char* key) { return Match3::Translate::text.at(key); }

double AccountScreen::ServerBalance() {
    TestClient client(server->port());
    // The balance comes from the answer to a login, so this works for accounts whose password is
    // PASSWORD1.
    auto r = client.Post("user/login", nlohmann::json{{"username", prefs->GetString(kUserUsername)},
                                                      {"password", "PASSWORD1"}, {"method", "quick"}});
    return r.json()["data"]["point"].get<double>();
}

nlohmann::json AccountScreen::ServerList() {
    TestClient client(server->port());
    auto r = client.Post("user/transactions",
                         nlohmann::json{{"id", prefs->GetString(kUserId)}, {"username", prefs->GetString(kUserUsername)}});
    return r.json();
}
