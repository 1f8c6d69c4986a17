// The account screen as the scene builds it: opened by the user menu button with the account's
// data and the translated labels, the contact button's mail to the configured address, and the
// help panel with all fifteen texts, scrollable to the last.
#include <gtest/gtest.h>

#include "platform/headless/headless_url_opener.hpp"
#include "platform/system/url_opener.hpp"
#include "platform/ui/scroll_view.hpp"
#include "shell/pref_keys.hpp"
#include "tests/account/account_screen_fixture.hpp"
#include "tests/support/scripted_http_server.hpp"
#include "texts/translate.hpp"

namespace {

using namespace Match3::PrefKeys;

// No server is started, so the values expected on the screen are the ones SignedInOffline put into
// the preferences.
TEST_F(AccountScreen, TheUserMenuButtonOpensTheAccountScreenWithTheAccountAndItsLabels) {
    SignedInOffline(1251.05f, "01712345678");
    Launch("http://127.0.0.1:9/api/");
    EXPECT_FALSE(Shown("AccountPanel"));
    Press("UserMenuButton");
    Step(0.1);
    ASSERT_TRUE(Shown("AccountPanel"));
    const std::string w = "Canvas/AccountPanel/Window/";
    EXPECT_EQ(Label(w + "GameIdText")->text, "123456789");
    EXPECT_EQ(engine->Find("PaymentAccountInput")->GetComponent<InputField>()->text(), "01712345678");
    EXPECT_EQ(Label(w + "DiamondPointText")->text, "1251.05");
    // A taka is 250 beans: 1251.05 / 250 = 5.0042, shown with three decimals.
    EXPECT_EQ(Label(w + "TakaScoreText")->text, "5.004");
    const std::pair<const char*, const char*> labels[] = {
        {"GameIdLabel", "user_account_label_game_id"},
        {"BkashNumberLabel", "user_account_label_bkash_number"},
        {"AccountRedeemButton/Text", "user_account_button_redeem"},
        {"MyTransactionsButton/Text", "user_account_button_user_transactions"},
        {"AllTransactionsButton/Text", "user_account_button_transactions"},
        {"ContactButton/Text", "user_account_button_contact"},
    };
    for (auto [path, key] : labels) {
        // Each path continues below the window, so a button's caption is reached as its Text
        // child.
        EXPECT_EQ(Label(w + path)->text, TextOf(key)) << path;
        EXPECT_TRUE(Label(w + path)->legacyBengali) << path << " is drawn as Bengali";
    }
    // The full path is needed because the login panel has a CloseButton too.
    Press("Canvas/AccountPanel/Window/CloseButton");
    EXPECT_FALSE(Shown("AccountPanel"));
}

// SetUp turns collecting on and no sign-in helper is called, which is the state that brings up the
// login panel at launch.
TEST_F(AccountScreen, SignedOutTheUserMenuButtonOffersSignInAndNoAccountScreenOpens) {
    // This local server hides the fixture's member of the same name. Its error answer is there in
    // case a request does go out, which the last check would then report.
    ScriptedHttpServer server;
    server.Answer(R"({"status":"error","errorCode":4006,"message":"unknown account"})");
    Launch(server.baseUrl());  // collecting, never signed in
    ASSERT_TRUE(Shown("LoginPanel"));
    Press("Canvas/LoginPanel/Window/CloseButton");  // "Later"
    Step(0.1);
    ASSERT_TRUE(Shown("UserMenuButton")) << "the settings screen shows it to every collector";
    Press("UserMenuButton");
    Step(0.1);
    EXPECT_TRUE(Shown("LoginPanel"));
    EXPECT_FALSE(Shown("AccountPanel"));
    EXPECT_FALSE(Shown("UserTransactionsPanel"));
    EXPECT_FALSE(Shown("TransactionsPanel"));
    // The server was up before Launch, so this also covers requests made while the scene starts.
    EXPECT_TRUE(server.received().empty()) << "no request of an account that does not exist";
}

// The amounts cover a whole result and a fraction at 250 beans a taka: 6250 gives 25 and 12345
// gives 49.38, with no padding zeros expected.
TEST_F(AccountScreen, TheRedeemConfirmationShowsWhatTheBeansAreWorthInTaka) {
    const struct {
        float beans;
        const char* shown;
        const char* taka;
    } cases[] = {{5000.0f, "5000", "20"}, {6250.0f, "6250", "25"}, {12345.0f, "12345", "49.38"}};
    StartServer();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beans);
        // One server serves all the cases, so each registers a name of its own, TAKASHOWN1 to
        // TAKASHOWN3. The server and the device start with the same number of beans.
        SignedIn("TAKASHOWN" + std::to_string(++n), static_cast<int>(c.beans), c.beans, "01712345678");
        // The minimum of 1000 lies below every case, so none is turned down for having too few
        // beans.
        Launch(ServerUrl(), 1000);
        Press("UserMenuButton");
        PressRedeem();
        Step(0.1);
        ASSERT_TRUE(Shown("RedeemConfirmPanel"));
        const std::string w = "Canvas/RedeemConfirmPanel/Window/";
        EXPECT_EQ(Label(w + "Points")->text, c.shown);
        EXPECT_EQ(Label(w + "TakaValue")->text, c.taka);
        // Asks for the Bengali entry by language rather than through TextOf, so a scene started in
        // another language would fail here.
        EXPECT_EQ(Label(w + "TakaLabel")->text, Match3::Translate::In(Match3::Language::Bengali, "redeem_confirm_label_taka")) << "Bengali, the first run's language";
    }
}

TEST_F(AccountScreen, TheContactButtonWritesToTheConfiguredSupportAddress) {
    SignedInOffline(0.0f, "");
    Launch("http://127.0.0.1:9/api/");
    Press("UserMenuButton");
    Step(0.1);
    Press("ContactButton");
    // The cast gives null if the engine has some other opener, and the assertion then stops the
    // test before the list is read.
    auto* urls = dynamic_cast<HeadlessUrlOpener*>(engine->Service<UrlOpener>());
    ASSERT_TRUE(urls);
    ASSERT_EQ(urls->opened().size(), 1u);
    // A search pinned to position 0 tests for a prefix. Decoded, the subject begins with Feedback
    // [123456789] [ where the number is the stored account number; whatever follows the second
    // bracket is left open.
    EXPECT_EQ(urls->opened()[0].rfind("mailto:support@jewelmatch.example?subject=Feedback%20%5b123456789%5d%20%5b", 0), 0u)
        << urls->opened()[0];
}

TEST_F(AccountScreen, TheHelpPanelHoldsEveryTextHeartsLastAndScrollsToTheLast) {
    Launch("http://127.0.0.1:9/api/");
    Press("HelpButton");
    Step(0.1);
    GameObject* content = engine->Find("HelpScrollContent");
    ASSERT_TRUE(content);
    const char* keys[] = {"help_app_info_title", "help_how_to_play_title", "help_how_to_play_desc",
                          "help_app_info_how_to_earn", "help_app_info_how_to_earn_answer",
                          "help_app_info_how_to_withdraw", "help_app_info_how_to_withdraw_answer",
                          "help_app_info_can_use_vpn", "help_app_info_can_use_vpn_answer", "help_faq_how_to_contct",
                          "help_faq_how_to_contct_answer", "help_faq_reset_password", "help_faq_reset_password_answer",
                          "help_faq_app_not_working", "help_faq_app_not_working_answer"};
    // The last two say what hearts are for, in the screens' language.
    ASSERT_EQ(content->children().size(), std::size(keys) + 2);
    // The keys fill children 0 to 14, so this loop looks at 15 and 16. It only asks that they have
    // some text.
    for (std::size_t i = std::size(keys); i < std::size(keys) + 2; ++i)
        EXPECT_FALSE(content->children()[i]->GetComponent<::Text>()->text.empty());
    // Comparing by index also fixes the order of the texts in the panel.
    for (std::size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(content->children()[i]->GetComponent<::Text>()->text, TextOf(keys[i])) << keys[i];
    auto* scroll = engine->Find("HelpScroll")->GetComponent<ScrollView>();
    // If everything fitted, the last text would be in view from the start and the scrolling below
    // would prove nothing.
    ASSERT_GT(scroll->MaxScroll(), 0) << "more than fits";
    // Checks the vertical extent alone, with half a unit of slack at each edge. For a view from
    // 100 to 500, an object must lie between 99.5 and 500.5.
    auto inView = [&](GameObject& o) {
        Vec2 bl, size, vbl, vsize;
        o.WorldRect(bl, size);
        scroll->gameObject().WorldRect(vbl, vsize);
        return bl.y >= vbl.y - 0.5f && bl.y + size.y <= vbl.y + vsize.y + 0.5f;
    };
    GameObject& last = *content->children().back();
    EXPECT_FALSE(inView(last));
    scroll->SetScrollPosition(scroll->MaxScroll());
    EXPECT_TRUE(inView(last));
    // The first text must have left the view, which shows that the content moved and the view did
    // not just grow.
    EXPECT_FALSE(inView(*content->children().front()));
}

}  // namespace
