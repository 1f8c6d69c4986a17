// The bKash number on the account screen: an edit is sent when it ends, with the three extra
// headers after the six of every request, and stored once the server accepts it.
#include <gtest/gtest.h>

#include <sstream>

#include "protocol/payout_number.hpp"
#include "platform/ui/event_system.hpp"
#include "shell/pref_keys.hpp"
#include "tests/account/account_screen_fixture.hpp"
#include "tests/support/relay_proxy.hpp"
#include "tests/support/scripted_http_server.hpp"

namespace {

using namespace Match3::PrefKeys;

class PaymentAccount : public AccountScreen {
protected:
    // Looks the field up anew at each call, so it stays right in a test that launches the game a
    // second time.
    InputField& Field() { return *engine->Find("PaymentAccountInput")->GetComponent<InputField>(); }
    // What a player does: select the field, type, and leave it.
    void Edit(const std::string& text) {
        // Selecting the field first makes SetText count as the player's typing, and clearing the
        // selection ends the edit, which is what sends it. No engine step is taken in here, so a
        // check right after Edit sees what leaving the field did by itself.
        engine->events().SetSelected(Field().gameObject().ref());
        Field().SetText(text);
        engine->events().SetSelected({});
    }
    void OpenAccount() {
        Press("UserMenuButton");
        Step(0.1);
    }
    // Tells only that the busy panel has gone, not that the update was accepted, so the tests
    // check the stored number separately.
    bool Idle() { return StepUntil([&] { return !Shown("BusyPanel"); }); }
    static int Updates(const std::vector<std::string>& requests) {
        int n = 0;
        // Searching backwards from position 0 can match only at the very start, so other requests
        // add 0 and each update adds 1.
        for (const std::string& r : requests) n += r.rfind("POST /api/user/updatepaymentoptions", 0) == 0;
        return n;
    }
};

// The game talks to the real server through a relay that keeps the raw requests, so one test can
// check both the exact bytes sent and what the server made of them.
TEST_F(PaymentAccount, AnEditIsSentWithTheExtraHeadersInOrderAndStoredOnceAccepted) {
    StartServer();
    SignedIn("PAYEDIT001", 6000, 6000.0f, "01700000000");
    RelayProxy relay(server->port());
    Launch(relay.baseUrl());
    OpenAccount();
    EXPECT_EQ(Field().text(), "01700000000") << "the stored number fills the field";
    Edit("01812345678");
    EXPECT_TRUE(Shown("BusyPanel"));
    // Waits for the stored number itself, so that the next checks run right after the answer is
    // taken in and before the delayed message is due.
    ASSERT_TRUE(StepUntil([&] { return prefs->GetString(kUserPaymentAccount) == "01812345678"; }));
    EXPECT_EQ(prefs->GetString(kUserPaymentMethod), "bkash");
    EXPECT_FALSE(MessageShown()) << "the message waits a second after the answer";
    // Just past the one second that the message waits.
    Step(1.05);
    EXPECT_EQ(Message(), TextOf("user_payment_data_changed"));
    EXPECT_FALSE(MessageRed());

    std::vector<std::string> requests = relay.requests();
    ASSERT_EQ(Updates(requests), 1);
    // Takes the last recorded request for the update, so nothing else may be sent between the edit
    // and this point.
    std::istringstream lines(requests.back());
    std::vector<std::string> names;
    // getline cuts at the newline and keeps the carriage return, so the empty line that ends the
    // headers reads as "\r" and the body is not parsed. The request line has no colon and is
    // skipped.
    for (std::string line; std::getline(lines, line) && line != "\r";)
        if (auto colon = line.find(':'); colon != std::string::npos) names.push_back(line.substr(0, colon));
    // Host and Content-Length are left out, so their place is free. The comparison below is exact
    // for the rest: a missing, additional or moved header fails it.
    std::vector<std::string> order;
    for (const std::string& n : names)
        if (n != "Host" && n != "Content-Length") order.push_back(n);
    EXPECT_EQ(order, (std::vector<std::string>{"Content-Type", "X-Api-a", "X-Api-b", "X-Api-c", "X-Api-d", "X-Api-e",
                                                "X-Api-f", "Cache-Control", "Pragma", "User-Agent"}));
    EXPECT_NE(requests.back().find("\r\nCache-Control: max-age=0, no-cache, no-store\r\nPragma: no-cache\r\nUser-Agent: "
                                   "Mozilla / 5.0(Windows NT 10.0; WOW64) AppleWebKit / 537.36(KHTML, like Gecko) "
                                   "Chrome / 55.0.2883.87 Safari / 537.36\r\n"),
              std::string::npos);
    // Compared as raw text, so the order of the two JSON fields and the lack of spaces count too.
    EXPECT_NE(requests.back().find("\"paymentMethod\":\"bkash\",\"paymentAccount\":\"01812345678\""), std::string::npos);

    // The redemption check uses the new number, and the server pays to it.
    Step(4);
    PressRedeem();
    EXPECT_EQ(Label("Canvas/RedeemConfirmPanel/Window/PaymentAccount")->text, "01812345678");
    Press("ConfirmButton");
    ASSERT_TRUE(StepUntil([&] { return !api->IsRedeeming(); }));
    // Read from the server's own list, not from the preferences, so it shows that the new number
    // arrived there.
    EXPECT_EQ(ServerList()["data"][0]["payment_account"], "01812345678");
}

// Leaves the field untouched twice, once before any edit and once after an accepted one, since a
// mark left over from that edit would show up only the second time.
TEST_F(PaymentAccount, LeavingTheFieldWithoutAnEditSendsNothing) {
    StartServer();
    SignedIn("PAYNOEDIT1", 0, 0.0f, "01700000000");
    RelayProxy relay(server->port());
    Launch(relay.baseUrl());
    OpenAccount();  // the screen fills the field itself: that is no edit
    engine->events().SetSelected(Field().gameObject().ref());
    engine->events().SetSelected({});
    // Gives a request sent by mistake the time to reach the relay before the count.
    Step(1);
    EXPECT_EQ(Updates(relay.requests()), 0);
    Edit("01812345678");
    ASSERT_TRUE(Idle());
    Step(1.1);
    engine->events().SetSelected(Field().gameObject().ref());
    engine->events().SetSelected({});
    Step(1);
    // If leaving the field again had sent the number once more, this would be 2.
    EXPECT_EQ(Updates(relay.requests()), 1) << "the mark was cleared by the update";
}

TEST_F(PaymentAccount, ARefusalOrAnOddAnswerKeepsTheOldNumberAndClearsTheMark) {
    struct Case {
        const char* answer;  // "" for the real server's refusal
        bool message;
        double seconds;
    } cases[] = {
        {"", true, 4},                                    // the server does not know the account
        {R"({"status":"maintenance"})", false, 0},        // neither success nor error: silent
        {"no json at all", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::unique_ptr<RelayProxy> relay;
        ScriptedHttpServer scripted;
        std::string url;
        if (std::string(c.answer).empty()) {
            // Started once at most, in the pass that needs the real server.
            if (!server) StartServer();
            // The preferences say signed in, but the server has no such account, so its refusal is
            // a real one.
            SignedInOffline(0.0f, "01700000000");
            relay = std::make_unique<RelayProxy>(server->port());
            url = relay->baseUrl();
        } else {
            SignedInOffline(0.0f, "01700000000");
            scripted.Answer(c.answer);
            url = scripted.baseUrl();
        }
        Launch(url);
        OpenAccount();
        Edit("01812345678");
        ASSERT_TRUE(Idle());
        EXPECT_EQ(prefs->GetString(kUserPaymentAccount), "01700000000");
        EXPECT_EQ(Field().text(), "01812345678") << "the field keeps what was typed";
        EXPECT_EQ(MessageShown(), c.message);
        if (c.message) {
            EXPECT_EQ(Message(), TextOf("error_unknown"));
            EXPECT_TRUE(MessageRed());
        }
        // Lets time pass and then leaves the field once more without typing, so both a resend by
        // itself and one caused by a leftover mark would raise the count below.
        Step(5);
        engine->events().SetSelected(Field().gameObject().ref());
        engine->events().SetSelected({});
        Step(1);
        // The relay's requests are counted by their path. The scripted server's are counted whole
        // once the balance reads are taken out, so any other request would fail the check as well.
        int sent = relay ? Updates(relay->requests()) : static_cast<int>(WithoutBalanceReads(scripted.received()).size());
        EXPECT_EQ(sent, 1) << "the number goes again only after a further edit";
    }
}

TEST_F(PaymentAccount, AnEmptyNumberIsSentLikeAnyOtherAndStoredWhenAccepted) {
    StartServer();
    SignedIn("PAYEMPTY01", 0, 0.0f, "01700000000");
    Launch(ServerUrl());
    OpenAccount();
    Edit("");
    // The stored number starts out non-empty, so this can only come true through the update.
    ASSERT_TRUE(StepUntil([&] { return prefs->GetString(kUserPaymentAccount).empty(); }));
    Step(1.1);
    EXPECT_EQ(Message(), TextOf("user_payment_data_changed"));
}

TEST_F(PaymentAccount, NoAnswerShowsTheConnectionProblemForFiveSeconds) {
    SignedInOffline(0.0f, "01700000000");
    // Nothing is expected to listen on this local port, so the request ends without an answer.
    Launch("http://127.0.0.1:9/api/");
    OpenAccount();
    Edit("01812345678");
    ASSERT_TRUE(Idle());
    // Checked as soon as the busy panel is gone: unlike the message for an accepted number, this
    // one does not wait a second.
    EXPECT_EQ(Message(), TextOf("error_unknown"));
    EXPECT_TRUE(MessageRed());
    EXPECT_EQ(prefs->GetString(kUserPaymentAccount), "01700000000");
    // 4.9 s and then 5.1 s in all, one on each side of the five seconds.
    Step(4.9);
    EXPECT_TRUE(MessageShown());
    Step(0.2);
    EXPECT_FALSE(MessageShown());
}

// The refused cases each break one part of the rule: ten or twelve digits, a wrong first or second
// digit, a letter, a space or a plus sign among the digits, and bytes outside ASCII.
TEST(PayoutNumber, ElevenDigitsStartingWithZeroOneAndNothingElse) {
    const struct {
        const char* number;
        bool ok;
    } cases[] = {
        {"01712345678", true},   {"01999999999", true},   {"0171234567", false},  {"017123456789", false},
        {"11712345678", false},  {"10712345678", false},  {"0171234567a", false}, {"0171234 678", false},
        {"hello world", false},  {"", false},             {"+8801712345", false}, {"\xd9\xa0\xd9\xa1" "712345678", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Protocol::IsPayoutNumber(c.number), c.ok) << c.number;
}

// The warning only informs: each number in the table is sent and stored, whether warned about or
// not.
TEST_F(PaymentAccount, ANumberOfAnotherFormIsNamedUnderTheFieldAtOnceAndStillSentAsTyped) {
    StartServer();
    SignedIn("PAYFORM001", 6000, 6000.0f, "01700000000");
    Launch(ServerUrl());
    OpenAccount();
    EXPECT_FALSE(Shown("PaymentAccountWarning"));
    const struct {
        const char* typed;
        bool warned;
    } cases[] = {{"hello world", true}, {"0181234567", true}, {"01812345678", false}, {"", false}, {"018123456789", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Edit(c.typed);
        EXPECT_EQ(Shown("PaymentAccountWarning"), c.warned) << "at the end of the edit, before any answer";
        // Each number differs from the one stored before it, so the wait cannot be met by an old
        // value.
        ASSERT_TRUE(StepUntil([&] { return prefs->GetString(kUserPaymentAccount) == c.typed; }))
            << "sent and stored as typed";
        ASSERT_TRUE(Idle());
        Step(1.1);
    }

    // While the player types, the warning goes as soon as the number is right and does not come
    // up half-way through one.
    engine->events().SetSelected(Field().gameObject().ref());
    // The table ended on a twelve-digit number, so the warning is already up, and typing a wrong
    // start leaves it there.
    Field().SetText("0");
    EXPECT_TRUE(Shown("PaymentAccountWarning"));
    Field().SetText("01812345678");
    EXPECT_FALSE(Shown("PaymentAccountWarning"));
    // Ten digits would be warned about at the end of an edit, but the field is still selected. The
    // warning comes back only when the selection is cleared below.
    Field().SetText("0181234567");
    EXPECT_FALSE(Shown("PaymentAccountWarning"));
    engine->events().SetSelected({});
    EXPECT_TRUE(Shown("PaymentAccountWarning"));
    // Lets the update sent by leaving the field finish, so its answer cannot overwrite the number
    // stored by hand next.
    ASSERT_TRUE(Idle());

    // A stored number of another form is named when the screen opens.
    prefs->SetString(kUserPaymentAccount, "hello world");
    Launch(ServerUrl());
    // The stored number is not judged at launch, only once the account screen is opened.
    EXPECT_FALSE(Shown("PaymentAccountWarning"));
    OpenAccount();
    EXPECT_EQ(Field().text(), "hello world");
    EXPECT_TRUE(Shown("PaymentAccountWarning"));
    EXPECT_EQ(Label("Canvas/AccountPanel/Window/PaymentAccountWarning")->text,
              "A bKash number has 11 digits and starts with 01");
}

}  // namespace
