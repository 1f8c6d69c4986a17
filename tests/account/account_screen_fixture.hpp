#pragma once
// The board scene with its account screens, on a data folder of a signed-in player, talking to
// the real match3-server on loopback (or to a scripted server or a relay in front of it). Buttons
// are pressed by name as a player would; time passes in 1/60 s frames.
#include <gtest/gtest.h>

#include "tests/support/scripted_http_server.hpp"

#include <functional>
#include <memory>
#include <string>

#include "account/api.hpp"
#include "platform/headless/headless_audio.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/widgets.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/engine_holder.hpp"
#include "tests/support/temp_dir.hpp"

class AccountScreen : public ::testing::Test {
protected:
    void SetUp() override;
    void StartServer() { server = std::make_unique<ServerProcess>("sqlite"); }
    std::string ServerUrl() const { return "http://127.0.0.1:" + std::to_string(server->port()) + "/api/"; }
    /// A fresh account on the server with `serverBeans` on it and `payout` as its bKash number;
    /// the device is signed in to it with a local balance of `localBeans` and the same number.
    void SignedIn(const std::string& name, int serverBeans, float localBeans, const std::string& payout);
    /// A signed-in device without a server account (for scripted answers).
    void SignedInOffline(float localBeans, const std::string& payout);
    void Launch(const std::string& baseUrl, int redeemMinimum = 5000);

    void Step(double seconds);
    bool StepUntil(const std::function<bool()>& done, double realSeconds = 10);
    /// Clicks the shown button of that name (fails the test when there is none).
    void Press(const std::string& name);
    /// Presses the account screen's redeem button and steps until the confirmation or a message
    /// shows (the beans on the device go to the service first, and its balance comes back).
    void PressRedeem();
    /// The requests of `received` other than balance reads (which the screens make by themselves).
    static std::vector<ScriptedHttpServer::Received> WithoutBalanceReads(const std::vector<ScriptedHttpServer::Received>& received);
    bool Shown(const std::string& name);
    ::Text* Label(const std::string& path);
    std::string Message();
    bool MessageShown() { return Shown("MessagePanel"); }
    bool MessageRed();
    static std::string TextOf(const char* key);
    /// The server's balance of the signed-in account, in beans.
    double ServerBalance();
    /// The signed-in account's redemptions as the server lists them.
    nlohmann::json ServerList();

    TempDir dir;
    std::unique_ptr<PreferenceStore> prefs;
    HeadlessAudio audio;
    std::unique_ptr<ServerProcess> server;
    EngineHolder engine;
    Match3::Api* api = nullptr;
};
