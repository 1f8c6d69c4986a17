// What the player sees of the account screens: the account screen's Bengali labels and buttons,
// and a list longer than its view drawn inside the view only.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/http/http_client.hpp"
#include "tests/account/account_screen_fixture.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/scripted_http_server.hpp"

namespace {

// Share of the pixels in a rectangle (top-left origin, pixels) close to the given colour.
double Share(SDL_Surface* s, SDL_Rect r, Uint8 red, Uint8 green, Uint8 blue) { return ColourShare(s, r, red, green, blue, 30); }

class AccountScreensPicture : public AccountScreen {
protected:
    SDL_Surface* Shoot(const std::string& name) { return ShootScene(*engine, dir.path(), name); }
};

TEST_F(AccountScreensPicture, TheAccountScreenAndAListLongerThanItsView) {
    SignedInOffline(6000.0f, "01712345678");
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < 12; ++i)
        items.push_back({{"transaction_id_public", "TX" + std::to_string(i)}, {"redeem_point", 5000}, {"amount", 20},
                         {"payment_account", "01712345678"}, {"payment_status", "paid"},
                         {"sender_account", "BRAC iBanking"}, {"payment_complete_date", "2021-03-07 18:05:00"}});
    ScriptedHttpServer scripted;
    scripted.Answer(nlohmann::json{{"status", "success"}, {"entries", 12}, {"data", items}}.dump());
    Launch(scripted.baseUrl());
    Press("UserMenuButton");
    Step(0.1);
    SDL_Surface* account = Shoot("account_screen.png");
    ASSERT_NE(account, nullptr);
    // Brown Bengali ink in the label rows, the green redeem button, the white number field.
    EXPECT_GT(Share(account, {100, 190, 130, 30}, 0x5A, 0x3A, 0x12), 0.04) << "game id label";
    EXPECT_GT(Share(account, {160, 250, 220, 30}, 0x5A, 0x3A, 0x12), 0.04) << "bKash number label";
    EXPECT_GT(Share(account, {120, 480, 300, 50}, 0x30, 0xA4, 0x6C), 0.3) << "redeem button";
    EXPECT_GT(Share(account, {80, 300, 380, 40}, 0xFF, 0xFF, 0xFF), 0.5) << "number field";
    SDL_FreeSurface(account);

    Press("MyTransactionsButton");
    ASSERT_TRUE(StepUntil([&] { return WithoutBalanceReads(scripted.received()).size() == 1; }));
    ASSERT_TRUE(StepUntil([&] { return engine->http().running() == 0; }));
    Step(0.1);
    SDL_Surface* list = Shoot("user_transactions.png");
    ASSERT_NE(list, nullptr);
    // The view spans y 214..800 on screen: white rows fill it, and none is drawn below it.
    EXPECT_GT(Share(list, {50, 225, 440, 565}, 0xFF, 0xFF, 0xFF), 0.6) << "rows in the view";
    EXPECT_LT(Share(list, {50, 804, 440, 14}, 0xFF, 0xFF, 0xFF), 0.01) << "nothing below the view";
    EXPECT_GT(Share(list, {60, 230, 180, 180}, 0x7B, 0x6A, 0x55), 0.02) << "the captions of the first row";
    SDL_FreeSurface(list);
}

}  // namespace
