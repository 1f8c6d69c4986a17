// The account panel's widgets and the feedback mail: what they show for a player with and without
// an account, the mailto address, and the escaping of its subject and body.
#include <gtest/gtest.h>

#include "app/runtime.hpp"
#include "platform/headless/headless_url_opener.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/system/app_info.hpp"
#include "platform/system/system_info.hpp"
#include "shell/pref_keys.hpp"
#include "tests/support/engine_holder.hpp"
#include "texts/contact_us.hpp"
#include "texts/redeem_confirm_data.hpp"
#include "texts/user_account_data.hpp"

namespace {

using namespace Match3::PrefKeys;

// The expected strings pin down lower-case hex digits and escaping byte by byte: a line break
// gives %0d%0a, and a Bengali letter of three UTF-8 bytes gives three escapes.
TEST(MyEscapeURL, SpacesBecomePercentTwentyAndReservedAndNonAsciiBytesArePercentEscaped) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Feedback [1] [1.0.0]", "Feedback%20%5b1%5d%20%5b1.0.0%5d"},
        {"a+b", "a%2bb"},
        {"a b", "a%20b"},
        {"Message:\r\n", "Message%3a%0d%0a"},
        {"@&;:<>=?\"'/\\!#%+$,{}|^[]`", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
        {"AZaz09-_.~*()", "AZaz09-_.~*()"},
        {"\x7f\x01", "%7f%01"},
        {"\xE0\xA6\x95", "%e0%a6%95"},  // Bengali KA in UTF-8
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Match3::ContactUs::MyEscapeURL(c.in), c.out) << c.in;
    // All 25 reserved characters and nothing else in printable ASCII is escaped.
    int escaped = 0;
    // A result starts with '%' only when its character was escaped, the percent sign included,
    // since it becomes %25. The space is escaped too but is not a reserved character, so it is
    // left out of the count. The range ends before 0x7F, which is a control character.
    for (char ch = 0x20; ch < 0x7F; ++ch) escaped += Match3::ContactUs::MyEscapeURL(std::string(1, ch))[0] == '%' && ch != ' ';
    EXPECT_EQ(escaped, 25);
}

class AccountWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        App::RuntimeConfig config;
        config.prefs = &prefs;
        config.urls = &urls;
        engine.Make(config);
    }
    // The runtime is given pointers to these two, so they stand before the engine: members are
    // destroyed in reverse order, and the engine goes first.
    PreferenceStore prefs;
    HeadlessUrlOpener urls;
    EngineHolder engine;
};

TEST_F(AccountWidgets, ThePanelsShowTheStoredAccountOrNothing) {
    // The signed-in round comes first, so the second one also shows that empty values in the same
    // store replace real ones.
    for (bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "no account");
        prefs.SetString(kUserAccountNumber, signedIn ? "338305264" : "");
        prefs.SetString(kUserPaymentAccount, signedIn ? "01712345678" : "");
        prefs.SetFloat(kDiamondPoint, signedIn ? 5000.5f : 0.0f);
        GameObject& panel = engine->CreateObject("AccountPanel");
        panel.SetActive(false);  // created when first shown, like the scene's panel
        Text& id = engine->CreateObject("Id", &panel).AddComponent<Text>();
        InputField& field = engine->CreateObject("Number", &panel).AddComponent<InputField>();
        auto& data = panel.AddComponent<Match3::UserAccountData>();
        data.accountNumber = &id;
        data.paymentAccount = &field;
        GameObject& confirm = engine->CreateObject("Confirm");
        // Kept inactive while its fields are wired, so that its first activation already finds
        // both labels.
        confirm.SetActive(false);
        Text& points = engine->CreateObject("Points", &confirm).AddComponent<Text>();
        Text& number = engine->CreateObject("Account", &confirm).AddComponent<Text>();
        auto& confirmData = confirm.AddComponent<Match3::RedeemConfirmData>();
        confirmData.points = &points;
        confirmData.paymentAccount = &number;
        panel.SetActive(true);
        // The account panel gets one frame before its labels are checked. The confirmation below
        // gets none, so activating it must fill its texts at once.
        engine->Step(1.0 / 60);
        EXPECT_EQ(id.text, signedIn ? "338305264" : "");
        EXPECT_EQ(field.text(), signedIn ? "01712345678" : "");
        confirm.SetActive(true);
        // 5000.5 is exact in a float, so no rounding enters the text. Without an account the
        // points read "0", while the numbers stay empty.
        EXPECT_EQ(points.text, signedIn ? "5000.5" : "0");
        EXPECT_EQ(number.text, signedIn ? "01712345678" : "");
        // A number changed later shows the next time the confirmation opens.
        confirm.SetActive(false);
        prefs.SetString(kUserPaymentAccount, "01899999999");
        confirm.SetActive(true);
        EXPECT_EQ(number.text, "01899999999");
    }
}

TEST_F(AccountWidgets, TheFeedbackMailGoesToTheSupportAddressWithTheAccountVersionSystemAndModel) {
    // An empty account still leaves its pair of brackets in the subject, which then begins
    // "Feedback [] [".
    for (const char* account : {"338305264", ""}) {
        SCOPED_TRACE(account);
        prefs.SetString(kUserAccountNumber, account);
        GameObject& o = engine->CreateObject("ContactButton");
        auto& contact = o.AddComponent<Match3::ContactUs>();
        contact.email = "help@example.org";
        contact.opener = &urls;
        contact.Contact();
        // Stops the test before back() is called on an empty list. In the second round the first
        // mail is still listed, but its subject carries the other account, so the comparison below
        // fails if no new mail was opened.
        ASSERT_FALSE(urls.opened().empty());
        // Built from the same version and system calls the mail is expected to use, so the test
        // does not depend on the machine it runs on.
        std::string subject = std::string("Feedback [") + account + "] [" + AppInfo::Version() + "] [" +
                              SystemInfo::OperatingSystemDescription() + "] [" + SystemInfo::DeviceModel() + "]";
        EXPECT_EQ(urls.opened().back(), "mailto:help@example.org?subject=" + Match3::ContactUs::MyEscapeURL(subject) +
                                            "&body=Message%3a%0d%0a");
        EXPECT_EQ(urls.opened().back().find('+'), std::string::npos) << "spaces never arrive as +";
        // This part is escaped by hand, so it does not rest on MyEscapeURL as the comparison above
        // does.
        EXPECT_NE(urls.opened().back().find(std::string("Feedback%20%5b") + account + "%5d%20%5b"), std::string::npos);
    }
    // An empty description would be empty on both sides of the comparison above and go unnoticed
    // there.
    EXPECT_FALSE(SystemInfo::OperatingSystemDescription().empty());
    EXPECT_FALSE(SystemInfo::DeviceModel().empty());
}

}  // namespace
