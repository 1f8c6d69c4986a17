// The login form refuses what the service would refuse for an account (a user name with a space
// or a control character or over 64 bytes, a password over 128 bytes) with a text of the table,
// instead of sending it and showing a connection problem; what the form lets through, the real
// service registers and signs in.
#include <gtest/gtest.h>

#include "shell/pref_keys.hpp"
#include "tests/account/account_screen_fixture.hpp"

namespace {

using namespace Match3::PrefKeys;

class LoginFormRules : public AccountScreen {
protected:
    void Type(const std::string& user, const std::string& pass) {
        engine->Find("UsernameInput")->GetComponent<InputField>()->SetText(user);
        engine->Find("PasswordInput")->GetComponent<InputField>()->SetText(pass);
    }
};

TEST_F(LoginFormRules, TheFormAndTheServiceAgreeOnWhatAnAccountMayBe) {
    // Bengali letters are three bytes each in UTF-8: 21 of them fit in 64 bytes, 22 do not.
    std::string bengali21, bengali22;
    for (int i = 0; i < 21; ++i) bengali21 += "\xE0\xA6\x95";
    bengali22 = bengali21 + "\xE0\xA6\x95";
    struct Case {
        std::string user, pass;
        bool accepted;
    } cases[] = {
        {"PLAYER 01", "PASSWORD1", false},
        {std::string(65, 'u'), "PASSWORD1", false},
        {"PLAYER02", std::string(129, 'p'), false},
        {bengali22, "PASSWORD1", false},
        {"PLAYER\x7F" "03", "PASSWORD1", false},
        {std::string(64, 'v'), std::string(128, 'q'), true},
        {bengali21, "pass word with spaces", true},
        {"PLAYER04", "PASSWORD1", true},
    };
    StartServer();
    TestClient direct(server->port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + " / " + c.pass);
        // What the service itself says to the same account; the game then signs in to it.
        auto r = direct.Post("user/register", nlohmann::json{{"username", c.user}, {"password", c.pass},
                                                             {"method", "quick"}, {"appName", "match3"}});
        EXPECT_EQ(r.json()["status"] == "success", c.accepted) << r.body;
        prefs->SetInt(kLoggedIn, 0);
        Launch(ServerUrl());
        ASSERT_TRUE(Shown("LoginPanel"));
        Type(c.user, c.pass);
        Press("LoginButton");
        if (!c.accepted) {
            EXPECT_TRUE(MessageShown());
            EXPECT_EQ(Message(), TextOf("sign_in_wrong_user"));
            EXPECT_TRUE(MessageRed());
            EXPECT_FALSE(Shown("BusyPanel")) << "nothing is sent";
            continue;
        }
        ASSERT_TRUE(StepUntil([&] { return prefs->GetInt(kLoggedIn) == 1; })) << Message();
        EXPECT_EQ(prefs->GetString(kUserUsername), c.user);
    }
}

}  // namespace
