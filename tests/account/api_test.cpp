/*
 * Runs the whole Match3 scene against a scripted server or the real one and checks what the
 * account requests send, show and store. A test usually sets the answer, launches, types into the
 * form, taps a button and steps frames until a message, a request or the logged-in flag appears.
 * The preferences belong to the fixture and outlive each engine, so a second Launch acts like a
 * restart on the same device, and replacing them acts like a new device.
 */
#include <gtest/gtest.h>
#include "app/runtime.hpp"
#include "tests/support/engine_holder.hpp"

#include <chrono>
#include <fstream>
#include <regex>

#include "account/api.hpp"
#include "account/backend_settings.hpp"
#include "platform/engine/engine.hpp"
#include "tests/support/input_steps.hpp"
#include "platform/http/http_client.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/manager.hpp"
#include "shell/pref_keys.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/scripted_http_server.hpp"
#include "texts/translate.hpp"

namespace {

using namespace Match3::PrefKeys;

// The default time-out of 30 s is longer than the 5 s StepUntil waits, so in the tests that keep
// it a time-out cannot pass for an answer.
Scenes::GameSettings SettingsFor(const std::string& baseUrl, double timeout = 30) {
    std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/config/development.json");
    auto s = Scenes::GameSettings::FromJson(nlohmann::json::parse(in));
    s.backend.development.baseUrl = baseUrl;
    // Makes the scene use the development address set above instead of the live one.
    s.backend.useLive = false;
    s.backend.timeoutSeconds = timeout;
    return s;
}

class ApiTest : public ::testing::Test {
protected:
    void Launch(const std::string& baseUrl, double timeout = 30) {
        // The previous engine goes first, so two engines never work on the same preferences and
        // HTTP client.
        engine.reset();
        App::RuntimeConfig config;
        config.prefs = &prefs;
        config.http = &http;
        engine.Make(config);
        Scenes::RegisterAll(*engine, SettingsFor(baseUrl, timeout));
        engine->LoadScene("Match3");
        engine->Step(1.0 / 60);
        // The pointer belongs to the engine just made; every Launch replaces it, and one kept from
        // before would dangle.
        api = engine->Find("Api")->GetComponent<Match3::Api>();
    }
    void Type(const std::string& user, const std::string& pass) {
        engine->Find("UsernameInput")->GetComponent<InputField>()->SetText(user);
        engine->Find("PasswordInput")->GetComponent<InputField>()->SetText(pass);
    }
    // Goes through the input as a tap on the middle of the button, so the object must exist in the
    // scene.
    void Press(const char* button) { Headless::Tap(*engine, Headless::ScreenCentre(*engine->Find(button))); }
    // Runs frames until `done` holds or 5 s of wall time pass (the network runs on wall time).
    bool StepUntil(const std::function<bool()>& done) { return Headless::StepUntil(*engine, done, 5); }
    bool MessageShown() { return engine->Find("MessagePanel")->activeSelf(); }
    std::string MessageText() { return engine->Find("MessagePanel")->GetComponentInChildren<::Text>()->text; }
    std::string TextOf(const char* key) { return Match3::Translate::text.at(key); }

    // Declared before the engine, which holds pointers to the preferences and the client, so that
    // both are destroyed after it.
    PreferenceStore prefs;
    HttpClient http;
    EngineHolder engine;
    Match3::Api* api = nullptr;
};

TEST_F(ApiTest, RequestsCarryTheSignedHeadersInOrderAndEveryRecordField) {
    ScriptedHttpServer server;
    // An error answer keeps the player signed out with the form open, so the login request can
    // follow on the same screen.
    server.Answer(R"({"status":"error","errorCode":4012,"message":"taken"})");
    Launch(server.baseUrl());
    ASSERT_EQ(prefs.GetString(kDeviceTokens[0]).size(), 32u);
    Type("ABCDEFGH", "PASSWORD");
    Press("RegisterButton");
    // Waiting for the message makes sure the first request is finished before the second starts,
    // which keeps got[0] the registration.
    ASSERT_TRUE(StepUntil([&] { return MessageShown(); }));
    Press("LoginButton");
    ASSERT_TRUE(StepUntil([&] { return server.received().size() == 2; }));
    auto got = server.received();
    EXPECT_EQ(got[0].requestLine, "POST /api/user/register HTTP/1.1");
    std::vector<std::string> names;
    for (const auto& h : got[0].headerLines) names.push_back(h.substr(0, h.find(':')));
    // Comparing the whole list fixes the names, their order and the absence of extra headers in
    // one check.
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "Content-Type", "X-Api-a", "X-Api-b", "X-Api-c", "X-Api-d",
                                               "X-Api-e", "X-Api-f", "Content-Length"}))
        << "no Accept, no Expect, nothing between the game's headers";
    EXPECT_EQ(got[0].headerLines[1], "Content-Type: application/json");
    EXPECT_EQ(got[0].headerLines[2], "X-Api-a: " + prefs.GetString(kDeviceTokens[0]));
    // Headers b and d carry the configured key pair, while a and f carry tokens stored on the
    // device. For c and e only the presence and the place are checked, not the value.
    EXPECT_EQ(got[0].headerLines[3], "X-Api-b: dev-key-id");
    EXPECT_EQ(got[0].headerLines[5], "X-Api-d: dev-key-secret");
    EXPECT_EQ(got[0].headerLines[7], "X-Api-f: " + prefs.GetString(kDeviceTokens[5]));
    // The body is compared as text, so the order of the fields counts as well. Registration names
    // the app and login sends the same field empty.
    EXPECT_EQ(got[0].body, R"({"username":"ABCDEFGH","password":"PASSWORD","method":"quick","appName":"match3"})");
    EXPECT_EQ(got[1].requestLine, "POST /api/user/login HTTP/1.1");
    EXPECT_EQ(got[1].body, R"({"username":"ABCDEFGH","password":"PASSWORD","method":"quick","appName":""})");
}

// Both fields need at least 8 characters, so the 7-letter entries are the longest that fail. With
// both fields empty the username is reported, which shows that it is checked before the password.
TEST_F(ApiTest, FormChecksComeFirstAndInOrder) {
    ScriptedHttpServer server;
    Launch(server.baseUrl());
    struct Case {
        const char* user;
        const char* pass;
        const char* key;  // nullptr: the form passes and is sent
    } cases[] = {{"", "", "sign_in_empty_field_username"},       {"ABCDEFGH", "", "sign_in_empty_field_password"},
                 {"ABCDEFG", "PASSWORD", "sign_in_min_char_username"}, {"ABCDEFGH", "PASSWOR", "sign_in_min_char_password"},
                 {"ABCDEFGH", "PASSWORD", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "valid");
        Type(c.user, c.pass);
        // Counted before the tap, so each case compares with its own start.
        std::size_t sent = server.received().size();
        Press("LoginButton");
        if (c.key) {
            EXPECT_TRUE(MessageShown());
            EXPECT_EQ(MessageText(), TextOf(c.key));
            EXPECT_EQ(engine->Find("MessagePanel")->GetComponentInChildren<::Text>()->color, (Color{255, 0, 0, 255}));
            // Form errors stay for three seconds, shorter than the four or five of a failed
            // request. Waiting them out also leaves the panel hidden for the next case.
            engine->StepSeconds(3.05);
            EXPECT_FALSE(MessageShown()) << "three seconds";
            // The red is taken back on hiding, so it does not carry over to a later message that
            // is no error.
            EXPECT_EQ(engine->Find("MessagePanel")->GetComponentInChildren<::Text>()->color, Color::Black());
            // Checked after the three seconds, so a request sent late would be noticed too.
            EXPECT_EQ(server.received().size(), sent);
        } else {
            // Only the arrival of the request matters here; no answer was scripted.
            EXPECT_TRUE(StepUntil([&] { return server.received().size() == sent + 1; }));
        }
    }
}

// Every case is a failure and differs in how the answer is bad: a known or unknown error code, an
// unknown status, no JSON, a missing account, or a value that is out of range or too long. The
// over-long fields have 65, 255 or 33 characters, so the accepted lengths must end below those.
TEST_F(ApiTest, FailedAnswersShowTheirMessageAndStoreNothing) {
    struct Case {
        const char* button;
        std::string body;
        const char* key;
        // How long the message stays: 5 s where the answer counts as none (empty or cut off), 4 s
        // where one came but was refused.
        double seconds;
    } cases[] = {
        {"RegisterButton", R"({"status":"error","errorCode":4012})", "sign_in_username_taken", 4},
        {"RegisterButton", R"({"status":"error","errorCode":4099})", "error_unknown", 4},
        {"LoginButton", R"({"status":"error","errorCode":4008})", "sign_in_wrong_user", 4},
        {"LoginButton", R"({"status":"error","errorCode":4009})", "sign_in_wrong_user", 4},
        {"LoginButton", R"({"status":"error","errorCode":4010})", "error_unknown", 4},
        {"LoginButton", R"({"status":"maybe"})", "error_unknown", 4},
        {"RegisterButton", "", "error_unknown", 5},
        {"LoginButton", "<html>gateway</html>", "error_unknown", 4},
        {"LoginButton", R"({"status":"success","data":{"id":"x","point":"lots"}})", "error_unknown", 4},
        // A success that names no account, or numbers that do not fit, is no success.
        {"RegisterButton", R"({"status":"success"})", "error_unknown", 4},
        {"LoginButton", R"({"status":"success","data":{"id":"","username":"ABCDEFGH"}})", "error_unknown", 4},
        {"LoginButton", R"({"status":"success","data":{"id":"ab","username":"ABCDEFGH","serveAds":1e20}})",
         "error_unknown", 4},
        {"LoginButton", R"({"status":"success","data":{"id":"ab","username":"ABCDEFGH","point":1e300}})",
         "error_unknown", 4},
        {"LoginButton", R"({"status":"success","data":{"id":"ab","username":"ABCDEFGH","point":-5}})",
         "error_unknown", 4},
        // A field too long to keep would make every later request too big for the service.
        {"RegisterButton", R"({"status":"success","data":{"id":")" + std::string(1000000, 'a') +
                               R"(","username":"ABCDEFGH","serveAds":1}})", "error_unknown", 4},
        {"LoginButton", R"({"status":"success","data":{"id":"ab","username":")" + std::string(65, 'U') + R"("}})",
         "error_unknown", 4},
        {"LoginButton", R"({"status":"success","data":{"id":"ab","username":"ABCDEFGH","email":")" +
                            std::string(255, 'e') + R"("}})", "error_unknown", 4},
        {"LoginButton", R"({"status":"success","data":{"id":"ab","username":"ABCDEFGH","accountNumber":")" +
                            std::string(33, '1') + R"("}})", "error_unknown", 4},
        {"LoginButton", R"({"status":"success","data":{"id":"ab","username":"ABCDEFGH","paymentAccount":")" +
                            std::string(33, '1') + R"("}})", "error_unknown", 4},
        {"LoginButton", R"({"status":"success","data":{"id":"ab","username":"ABCDEFGH","paymentMethod":")" +
                            std::string(33, 'b') + R"("}})", "error_unknown", 4},
        // An answer past the size limit is cut off and counts as none.
        {"LoginButton", R"({"status":"success","data":{"id":"ab","username":"ABCDEFGH","email":")" +
                            std::string(HttpClient::kMaxAnswerBytes, 'x') + R"("}})", "error_unknown", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.body);
        // A server for each case, so no answer of an earlier case can be served again.
        ScriptedHttpServer server;
        server.Answer(c.body);
        // Assignment replaces the contents of the same object, so the pointer held by the engine
        // still running stays valid until Launch ends it.
        prefs = PreferenceStore();
        Launch(server.baseUrl());
        Type("ABCDEFGH", "PASSWORD");
        Press(c.button);
        ASSERT_TRUE(StepUntil([&] { return MessageShown(); }));
        EXPECT_EQ(MessageText(), TextOf(c.key));
        EXPECT_FALSE(engine->Find("BusyPanel")->activeSelf());
        EXPECT_TRUE(engine->Find("LoginPanel")->activeSelf()) << "the player can try again";
        // Asks for the key and not its value, so even a stored 0 or empty text would fail.
        EXPECT_FALSE(prefs.HasKey(kLoggedIn));
        EXPECT_FALSE(prefs.HasKey(kUserId));
        // Brackets the end of the message: for 4 s it must still show at 3.9 s and be gone at 4.1
        // s.
        engine->StepSeconds(c.seconds - 0.1);
        EXPECT_TRUE(MessageShown());
        engine->StepSeconds(0.2);
        EXPECT_FALSE(MessageShown());
    }
}

// The answer is held back for 3 s against a time-out of 0.3 s, so the message has to come from the
// time-out path well within the 5 s wait.
TEST_F(ApiTest, ASlowServerPastTheTimeOutCountsAsNoAnswer) {
    ScriptedHttpServer server;
    server.Answer(R"({"status":"success","data":{"id":"late"}})", 3000);
    Launch(server.baseUrl(), 0.3);
    Type("ABCDEFGH", "PASSWORD");
    Press("RegisterButton");
    ASSERT_TRUE(StepUntil([&] { return MessageShown(); }));
    EXPECT_EQ(MessageText(), TextOf("error_unknown"));
    EXPECT_FALSE(prefs.HasKey(kUserId));
}

TEST_F(ApiTest, RegistrationAndLoginStoreTheAccountAndTheBalances) {
    ScriptedHttpServer server;
    server.Answer(R"({"status":"success","errorCode":0,"message":"","data":{"id":"abc123","accountNumber":"445566",
                   "username":"ABCDEFGH","password":"","email":"","paymentMethod":"","paymentAccount":"","point":0,"serveAds":1}})");
    // Leftover balances that differ from each other and from the expected 1251, so the checks can
    // tell kept values from replaced ones.
    prefs.SetFloat(kDiamondPoint, 7.0f);
    prefs.SetFloat(kDiamondPointSaved, 3.0f);
    Launch(server.baseUrl());
    Type("ABCDEFGH", "PASSWORD");
    Press("RegisterButton");
    ASSERT_TRUE(StepUntil([&] { return prefs.GetInt(kLoggedIn) == 1; }));
    EXPECT_EQ(prefs.GetString(kUserId), "abc123");
    EXPECT_EQ(prefs.GetString(kUserAccountNumber), "445566");
    EXPECT_EQ(prefs.GetInt(kServeAds), 1);
    EXPECT_EQ(prefs.GetFloat(kDiamondPoint), 7.0f) << "the balances wait a second";
    engine->StepSeconds(1.05);
    // The answer's point is 0, yet both balances become 1251: a registration sets the welcome
    // beans itself and does not take the number from the answer.
    EXPECT_EQ(prefs.GetFloat(kDiamondPoint), 1251.0f);
    EXPECT_EQ(prefs.GetFloat(kDiamondPointSaved), 1251.0f);
    EXPECT_FALSE(engine->Find("LoginPanel")->activeSelf());
    EXPECT_TRUE(engine->Find("UserMenuButton")->activeSelf());
    EXPECT_EQ(engine->Find("DiamondPointText")->GetComponent<::Text>()->text, "1251");
    ASSERT_TRUE(engine->Find("BeanNotice")->activeSelf()) << "the new account's beans are explained";
    EXPECT_EQ(engine->Find("BeanNotice")->GetComponentInChildren<::Text>()->text, "Welcome gift: 1251 choco beans");
    engine->StepSeconds(3.05);
    EXPECT_FALSE(engine->Find("BeanNotice")->activeSelf()) << "once, for a few seconds";

    ScriptedHttpServer loginServer;
    loginServer.Answer(R"({"status":"success","data":{"id":"abc123","accountNumber":"445566","username":"ABCDEFGH",
                        "email":"a@b.c","paymentMethod":"bkash","paymentAccount":"01712345678","point":1300.05,"serveAds":0}})");
    // Unlike a registration, a login must leave this value alone, so it gets a number that appears
    // nowhere in the answer.
    prefs.SetFloat(kDiamondPointSaved, 33.5f);
    // Without this reset the flag from the registration would still be 1, and the wait below would
    // end before the login was answered.
    prefs.SetInt(kLoggedIn, 0);
    Launch(loginServer.baseUrl());
    Type("ABCDEFGH", "PASSWORD");
    Press("LoginButton");
    ASSERT_TRUE(StepUntil([&] { return prefs.GetInt(kLoggedIn) == 1; }));
    // Checked without stepping a further second: a login stores the answered balance at once,
    // where a registration waits.
    EXPECT_EQ(prefs.GetFloat(kDiamondPoint), 1300.05f);
    EXPECT_EQ(prefs.GetFloat(kDiamondPointSaved), 33.5f) << "login keeps the unsent beans";
    EXPECT_EQ(prefs.GetString(kUserPaymentAccount), "01712345678");
    EXPECT_EQ(prefs.GetInt(kServeAds), 0);
    EXPECT_EQ(engine->Find("DiamondPointText")->GetComponent<::Text>()->text, "1300.05");
    // The password is typed and sent in both halves of the test but must not end up in the
    // preferences.
    EXPECT_FALSE(prefs.HasKey("MATCH3_API_USER_PASSWORD"));
}

// The answer is held back for 300 ms so that the Api can be hidden while its request is still
// under way.
TEST_F(ApiTest, HidingTheApiEndsItsRoutinesAndTheAnswerIsNotHandled) {
    ScriptedHttpServer server;
    server.Answer(R"({"status":"success","data":{"id":"abc123","username":"ABCDEFGH","serveAds":1}})", 300);
    Launch(server.baseUrl());
    Type("ABCDEFGH", "PASSWORD");
    Press("RegisterButton");
    // Shows that a routine is really waiting for the answer; otherwise the 0 after hiding would
    // prove nothing.
    ASSERT_EQ(api->RunningRoutines(), 1);
    api->gameObject().SetActive(false);
    EXPECT_EQ(api->RunningRoutines(), 0);
    // Hiding does not call the request back: it still reaches the server, and the answer comes to
    // an Api that no longer listens.
    ASSERT_TRUE(StepUntil([&] { return !server.received().empty(); }));
    engine->StepSeconds(1.0);
    // Frames can run faster than the clock, so the engine second above may take very little real
    // time. These 600 ms of wall time outlast the 300 ms delay, so the answer has had time to
    // arrive before the check.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < end) engine->Step(1.0 / 60);
    EXPECT_FALSE(prefs.HasKey(kLoggedIn));
}

TEST_F(ApiTest, DeviceTokensAreMadeOnceFromTheirRanges) {
    ScriptedHttpServer server;
    Launch(server.baseUrl());
    std::vector<std::string> first;
    for (const char* key : kDeviceTokens) {
        std::string t = prefs.GetString(key);
        // An MD5 digest in lower-case hex is 32 characters long.
        EXPECT_TRUE(std::regex_match(t, std::regex("[0-9a-f]{32}"))) << key << " " << t;
        first.push_back(t);
    }
    // Token a is the digest of its letter and a number in its range.
    bool found = false;
    // The number behind the token is not known to the test, so all 900 candidates from Q100 to
    // Q999 are tried until one gives the stored digest.
    for (int n = 100; n < 1000 && !found; ++n) found = Match3::Manager::CreateMD5("Q" + std::to_string(n)) == first[0];
    EXPECT_TRUE(found);
    // The published MD5 of abc. The search above uses the game's own function on both sides, so
    // this is what ties it to real MD5.
    EXPECT_EQ(Match3::Manager::CreateMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // A second start on the same preferences must find the tokens and keep them.
    Launch(server.baseUrl());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(prefs.GetString(kDeviceTokens[i]), first[static_cast<std::size_t>(i)]);
}

// The account is made on one device and opened on another, so what the second one learns has to
// come from the server.
TEST_F(ApiTest, EndToEndWithTheRealServerOnASecondDevice) {
    ServerProcess server("sqlite");
    std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/api/";
    Launch(base);
    Type("PLAYERE2E", "PASSWORD9");
    Press("RegisterButton");
    ASSERT_TRUE(StepUntil([&] { return prefs.GetInt(kLoggedIn) == 1; })) << MessageText();
    std::string id = prefs.GetString(kUserId);
    EXPECT_EQ(id.size(), 32u);

    // Also clears the logged-in flag, so the wait after the login cannot be met by the
    // registration.
    prefs = PreferenceStore();  // another phone: new tokens, no account
    Launch(base);
    Type("PLAYERE2E", "PASSWORD9");
    Press("LoginButton");
    ASSERT_TRUE(StepUntil([&] { return prefs.GetInt(kLoggedIn) == 1; })) << MessageText();
    // The same id on empty preferences shows that the login found the registered account and did
    // not make a new one.
    EXPECT_EQ(prefs.GetString(kUserId), id);
    EXPECT_EQ(prefs.GetString(kUserUsername), "PLAYERE2E");
    EXPECT_EQ(prefs.GetFloat(kDiamondPoint), 0.0f) << "nothing was credited yet";
}

}  // namespace
