// The Api and its screens meet only in AccountView: an Api on a bare object, with a view that
// records what it is told, registers with the real match3-server and fetches a list; an Api with
// no view at all runs as well and shows nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "account/account_view.hpp"
#include "account/api.hpp"
#include "app/runtime.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/http/http_client.hpp"
#include "platform/prefs/preference_store.hpp"
#include "protocol/money.hpp"
#include "shell/pref_keys.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/engine_holder.hpp"
#include "tests/support/input_steps.hpp"
#include "texts/balance_format.hpp"

namespace {

using namespace Match3::PrefKeys;

class RecordingView : public Component, public Match3::AccountView {
public:
    std::string user = "VIEWPLAYER1";
    std::string pass = "PASSWORD1";
    std::vector<std::string> calls;

    std::string EnteredUsername() const override { return user; }
    std::string EnteredPassword() const override { return pass; }
    void ShowLoading(bool shown) override { calls.push_back(shown ? "loading" : "loaded"); }
    void OpenMessage(const std::string&, bool error) override { calls.push_back(error ? "error message" : "message"); }
    void CloseLogin() override { calls.push_back("login closed"); }
    void ShowSignedIn() override { calls.push_back("signed in"); }
    void ShowBalance(float beans) override { calls.push_back("balance " + Match3::BalanceText(beans)); }
    void ShowBeansEarned(Gift gift, long long beans) override {
        calls.push_back((gift == Gift::Welcome ? "welcome " : "video ") + std::to_string(beans));
    }
    void FillList(List list, const std::vector<Match3::TransactionsData>& items, bool noEntries) override {
        calls.push_back(std::string(list == List::Mine ? "mine" : "everyone") + " " + std::to_string(items.size()) +
                        (noEntries ? " none" : ""));
    }
};

class AccountViewTest : public ::testing::Test {
protected:
    // A scene of one object, the Api (and the recording view when `withView`), against the server.
    void Launch(bool withView) {
        // The signing tokens the bootstrap would have made.
        for (auto [index, letter] : {std::pair{0, 'a'}, {2, 'c'}, {4, 'e'}, {5, 'f'}})
            prefs.SetString(kDeviceTokens[index], TokenHeader(letter));
        App::RuntimeConfig config;
        config.prefs = &prefs;
        config.http = &http;
        engine.Make(config);
        const std::string baseUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/api/";
        engine->RegisterScene("Bare", [this, withView, baseUrl](Engine& e) {
            GameObject& object = e.CreateObject("Api");
            api = &object.AddComponent<Match3::Api>();
            api->live = false;
            api->developmentApiHost = baseUrl;
            api->developmentApiKeyId = "dev-key-id";
            api->developmentApiKeySecret = "dev-key-secret";
            api->requestTimeoutSeconds = 5;
            if (withView) view = &object.AddComponent<RecordingView>();
        });
        engine->LoadScene("Bare");
        engine->Step(1.0 / 60);
    }
    // Runs frames until `done` holds or 5 s of wall time pass (the network runs on wall time).
    bool StepUntil(const std::function<bool()>& done) { return Headless::StepUntil(*engine, done, 5); }

    ServerProcess server{"sqlite"};
    PreferenceStore prefs;
    HttpClient http;
    EngineHolder engine;
    Match3::Api* api = nullptr;
    RecordingView* view = nullptr;
};

TEST_F(AccountViewTest, RegistrationAndAListReachTheScreensOnlyThroughTheView) {
    Launch(true);
    view->calls.clear();  // what showing the object hid
    api->Register();
    ASSERT_TRUE(StepUntil([&] { return prefs.GetInt(kLoggedIn) == 1 && view->calls.size() >= 6; }));
    const std::string welcome = std::to_string(Protocol::kWelcomeBeans);
    EXPECT_EQ(view->calls, (std::vector<std::string>{"loading", "login closed", "loaded", "signed in",
                                                     "balance " + welcome, "welcome " + welcome}));
    EXPECT_EQ(prefs.GetString(kUserUsername), "VIEWPLAYER1");

    // A new account has no redemptions: the list is told there are none at all.
    view->calls.clear();
    api->UserTransactions();
    ASSERT_TRUE(StepUntil([&] {
        for (const std::string& c : view->calls)
            if (c.rfind("mine", 0) == 0) return true;
        return false;
    }));
    EXPECT_EQ(view->calls.back(), "mine 0 none");
}

TEST_F(AccountViewTest, AnApiWithoutScreensRunsAndShowsNothing) {
    Launch(false);
    // Nothing typed, as no field is shown: the form check refuses, and nothing is sent.
    api->Register();
    for (int i = 0; i < 120; ++i) engine->Step(1.0 / 60);
    EXPECT_NE(prefs.GetInt(kLoggedIn), 1);
    EXPECT_EQ(engine->http().running(), 0);
}

}  // namespace
