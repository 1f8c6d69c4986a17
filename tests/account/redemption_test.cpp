// Redemption from the account screen: the device's checks, the confirmation, and the exchange
// with the real match3-server (success, a server balance below the minimum, a payout number the
// server refuses, no answer, a second press of confirm while one waits).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "platform/engine/log.hpp"
#include "scenes/game_settings.hpp"
#include "shell/pref_keys.hpp"
#include "texts/translate.hpp"
#include "tests/account/account_screen_fixture.hpp"
#include "tests/support/relay_proxy.hpp"

namespace {

using namespace Match3::PrefKeys;

std::string MinimumText(int minimum) {
    std::string t = Match3::Translate::text.at("min_redeem_point");
    return t.replace(t.find("INT_NUMBER"), 10, std::to_string(minimum));
}

class Redemption : public AccountScreen {
protected:
    void OpenConfirmation() {
        Press("UserMenuButton");
        ASSERT_TRUE(StepUntil([&] { return !api->IsCrediting(); }));
        PressRedeem();
        ASSERT_TRUE(Shown("RedeemConfirmPanel"));
    }
    bool Answered() { return StepUntil([&] { return !api->IsRedeeming(); }); }
    // The message is up for `seconds` (within a frame), then gone.
    void ExpectMessageFor(double seconds) {
        Step(seconds - 0.1);
        EXPECT_TRUE(MessageShown()) << "still shown just before " << seconds << " s";
        Step(0.2);
        EXPECT_FALSE(MessageShown()) << "gone just after " << seconds << " s";
    }
};

TEST_F(Redemption, TheDeviceChecksTheMinimumAndTheStoredNumberBeforeItAsks) {
    struct Case {
        float balance;
        std::string payout;
        int minimum;
        const char* outcome;  // "confirm", "minimum", "number"
    } cases[] = {
        {4999.95f, "01712345678", 5000, "minimum"}, {5000.0f, "01712345678", 5000, "confirm"},
        {2999.0f, "01712345678", 3000, "minimum"},  {3000.0f, "01712345678", 3000, "confirm"},
        {9000.0f, "", 5000, "number"},              {9000.0f, "017123", 5000, "number"},
        {9000.0f, "0171234", 5000, "confirm"},      {100.0f, "", 5000, "minimum"},
    };
    StartServer();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " beans, number \"" + c.payout + "\", minimum " + std::to_string(c.minimum));
        // What the device refuses by itself it refuses offline; what it lets through, the service
        // confirms (it holds the same balance here).
        bool confirm = std::string(c.outcome) == "confirm";
        if (confirm) {
            SignedIn("DEVCHECK0" + std::to_string(++n), static_cast<int>(c.balance), c.balance, c.payout);
            Launch(ServerUrl(), c.minimum);
        } else {
            SignedInOffline(c.balance, c.payout);
            Launch("http://127.0.0.1:9/api/", c.minimum);
        }
        Press("UserMenuButton");
        Step(0.1);
        Press("AccountRedeemButton");
        if (confirm) {
            ASSERT_TRUE(StepUntil([&] { return !api->IsCrediting(); }));
        }
        std::string outcome = Shown("RedeemConfirmPanel") ? "confirm" : MessageShown() ? "message" : "nothing";
        if (confirm) {
            EXPECT_EQ(outcome, "confirm");
            Step(0.1);
            EXPECT_EQ(Label("Canvas/RedeemConfirmPanel/Window/Points")->text, Label("Canvas/AccountPanel/Window/DiamondPointText")->text);
            EXPECT_EQ(Label("Canvas/RedeemConfirmPanel/Window/PaymentAccount")->text, c.payout);
            Press("BackButton");
            EXPECT_FALSE(Shown("RedeemConfirmPanel"));
        } else {
            ASSERT_EQ(outcome, "message");
            bool minimum = std::string(c.outcome) == "minimum";
            EXPECT_EQ(Message(), minimum ? MinimumText(c.minimum) : TextOf("bkash_account_invalid"));
            EXPECT_TRUE(MessageRed());
            ExpectMessageFor(minimum ? 5 : 4);
        }
    }
}

TEST_F(Redemption, ASuccessStoresTheServersBalanceAndShowsTheBigMessageASecondLaterForTenSeconds) {
    StartServer();
    SignedIn("REDEEMER01", 6000, 6012.5f, "01712345678");
    prefs->SetFloat(kDiamondPointSaved, 12.5f);  // earned on the device, not yet credited
    prefs->SetInt(kServeAds, 0);
    Launch(ServerUrl());
    OpenConfirmation();
    // The beans still on the device went first: the panel asks for what the service will pay.
    EXPECT_EQ(Label("Canvas/RedeemConfirmPanel/Window/Points")->text, "6012.5");
    EXPECT_EQ(prefs->GetFloat(kDiamondPointSaved), 0.0f);
    EXPECT_EQ(ServerBalance(), 6012.5);
    Press("ConfirmButton");
    EXPECT_FALSE(Shown("RedeemConfirmPanel"));
    EXPECT_TRUE(Shown("BusyPanel"));
    ASSERT_TRUE(Answered());
    EXPECT_EQ(prefs->GetFloat(kDiamondPoint), 0.0f) << "the server's balance after the request";
    EXPECT_EQ(Label("DiamondPointText")->text, "0");
    EXPECT_EQ(prefs->GetInt(kServeAds), 1) << "serveAds from the answer";
    EXPECT_FALSE(Shown("BigMessagePanel"));
    Step(0.9);
    EXPECT_FALSE(Shown("BigMessagePanel"));
    Step(0.2);
    ASSERT_TRUE(Shown("BigMessagePanel"));
    EXPECT_FALSE(Shown("BusyPanel"));
    EXPECT_EQ(Label("Canvas/BigMessagePanel/Text")->text, TextOf("redeem_success_messege"));
    Step(9.8);
    EXPECT_TRUE(Shown("BigMessagePanel"));
    Step(0.2);
    EXPECT_FALSE(Shown("BigMessagePanel"));
    EXPECT_EQ(ServerBalance(), 0.0);
    nlohmann::json list = ServerList();
    ASSERT_EQ(list["entries"], 1);
    EXPECT_EQ(list["data"][0]["payment_status"], "pending");
    EXPECT_EQ(list["data"][0]["redeem_point"].get<double>(), 6012.5) << "the confirmed amount is the amount paid";
}

TEST_F(Redemption, TheServersRefusalsShowTheirTextsAndChangeNothing) {
    struct Case {
        const char* name;
        int serverBeans;
        std::string payout;
        const char* key;
        double seconds;
        bool red;
    } cases[] = {
        {"BADNUMBER1", 6000, "0171234", "bkash_account_invalid", 4, true},             // 4031
    };
    StartServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SignedIn(c.name, c.serverBeans, 6000.0f, c.payout);
        Launch(ServerUrl());
        OpenConfirmation();
        Press("ConfirmButton");
        ASSERT_TRUE(Answered());
        EXPECT_FALSE(Shown("BusyPanel"));
        EXPECT_FALSE(Shown("RedeemConfirmPanel")) << "a new attempt starts again at the redeem button";
        EXPECT_EQ(Message(), TextOf(c.key));
        EXPECT_EQ(MessageRed(), c.red);
        EXPECT_EQ(prefs->GetFloat(kDiamondPoint), 6000.0f);
        EXPECT_EQ(ServerBalance(), static_cast<double>(c.serverBeans));
        EXPECT_EQ(ServerList()["entries"], 0);
        ExpectMessageFor(c.seconds);
    }
}

TEST_F(Redemption, AServiceBalanceBelowTheMinimumIsSaidBeforeTheConfirmation) {
    // The device holds 6000, the service 1300 (the device's figure is out of date): the player
    // is told before being asked to confirm, and sees the service's balance.
    StartServer();
    SignedIn("SYNCSHORT1", 1300, 6000.0f, "01712345678");
    Launch(ServerUrl());
    Press("UserMenuButton");
    ASSERT_TRUE(StepUntil([&] { return !api->IsCrediting(); }));
    EXPECT_EQ(prefs->GetFloat(kDiamondPoint), 1300.0f) << "the account screen shows the service's balance";
    prefs->SetFloat(kDiamondPoint, 6000.0f);  // as if the screen had been opened before the change
    PressRedeem();
    EXPECT_FALSE(Shown("RedeemConfirmPanel"));
    EXPECT_EQ(Message(), TextOf("min_redeem_point_sync_problem"));
    EXPECT_FALSE(MessageRed());
    EXPECT_EQ(prefs->GetFloat(kDiamondPoint), 1300.0f);
    EXPECT_EQ(ServerList()["entries"], 0);
    ExpectMessageFor(5);
}

TEST_F(Redemption, NoAnswerShowsTheConnectionProblemForFiveSecondsAndKeepsTheBalance) {
    SignedInOffline(6000.0f, "01712345678");
    Launch("http://127.0.0.1:9/api/");  // nothing listens on the discard port
    Press("UserMenuButton");
    PressRedeem();
    EXPECT_FALSE(Shown("RedeemConfirmPanel"));
    EXPECT_FALSE(Shown("BusyPanel"));
    EXPECT_EQ(Message(), TextOf("error_unknown"));
    EXPECT_TRUE(MessageRed());
    EXPECT_EQ(prefs->GetFloat(kDiamondPoint), 6000.0f);
    ExpectMessageFor(5);
}

TEST_F(Redemption, ASecondPressWhileOneWaitsSendsNothingAndEachConfirmationHasItsOwnKey) {
    StartServer();
    SignedIn("DOUBLEPRS1", 6000, 6000.0f, "01712345678");
    RelayProxy relay(server->port());
    Launch(relay.baseUrl());
    LogCapture log;
    OpenConfirmation();
    Press("ConfirmButton");
    api->Redeem();  // the second press of the same moment, before any answer
    ASSERT_TRUE(Answered());
    Step(0.5);
    EXPECT_TRUE(log.ContainsSubstring("confirm pressed again while a redemption waits"));
    auto redeems = [&] {
        std::vector<std::string> keys;
        std::regex key("Idempotency-Key: ([^\r]*)\r\n");
        for (const std::string& r : relay.requests()) {
            if (r.rfind("POST /api/redeem", 0) != 0) continue;
            std::smatch m;
            keys.push_back(std::regex_search(r, m, key) ? m[1].str() : "");
        }
        return keys;
    };
    ASSERT_EQ(redeems().size(), 1u);
    EXPECT_EQ(ServerList()["entries"], 1);
    EXPECT_EQ(ServerBalance(), 0.0);

    // A later confirmation, of beans earned since, is a new request with a new key.
    Step(11);
    TestClient client(server->port());
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(client.Post("addpoint", nlohmann::json{{"id", prefs->GetString(kUserId)},
                                                         {"username", prefs->GetString(kUserUsername)}, {"point", 1500}})
                      .status,
                  200);
    OpenConfirmation();
    Press("ConfirmButton");
    ASSERT_TRUE(Answered());
    std::vector<std::string> keys = redeems();
    ASSERT_EQ(keys.size(), 2u);
    for (const std::string& k : keys) EXPECT_TRUE(std::regex_match(k, std::regex("[0-9a-f]{32}"))) << k;
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(ServerList()["entries"], 2);
    EXPECT_EQ(ServerBalance(), 0.0);
}

}  // namespace

namespace {

// The device's minimum and the server's come from the one setting, "server.redeemMinimum".
TEST_F(Redemption, TheDevicesMinimumIsTheServersSetting) {
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(std::string(MATCH3_SOURCE_DIR) + "/config/development.json"));
    doc["server"]["redeemMinimum"] = 7000;
    Scenes::GameSettings settings = Scenes::GameSettings::FromJson(doc);
    ASSERT_EQ(settings.redeemMinimum, 7000);
    server = std::make_unique<ServerProcess>("sqlite", R"({"redeemMinimum": 7000})");
    SignedIn("SEVENTHOU1", 6500, 6500.0f, "01712345678");
    Launch(ServerUrl(), settings.redeemMinimum);
    EXPECT_EQ(api->minReeemPoint, 7000);
    Press("UserMenuButton");
    ASSERT_TRUE(StepUntil([&] { return !api->IsCrediting(); }));
    Press("AccountRedeemButton");
    EXPECT_EQ(Message(), MinimumText(7000));
    // Had the device let 6500 through, the service's balance would have stopped it by the same number.
    prefs->SetFloat(Match3::PrefKeys::kDiamondPoint, 7000.0f);
    Step(5.1);
    PressRedeem();
    EXPECT_FALSE(Shown("RedeemConfirmPanel"));
    EXPECT_EQ(Message(), TextOf("min_redeem_point_sync_problem")) << "the server holds 6500, below its 7000";
}

}  // namespace
