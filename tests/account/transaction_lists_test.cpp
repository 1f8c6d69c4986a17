// The two transaction lists: the cells of each row template, the date and masking forms, the
// no-entries row, the loading indicator, rows that accumulate until the panel is shown again, and
// items read one by one. The answers come from a scripted server (statuses and senders a fresh
// real server would not have); the real server's lists are covered end to end in tests/e2e.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "account/transaction_rows.hpp"
#include "platform/engine/log.hpp"
#include "platform/http/http_client.hpp"
#include "tests/account/account_screen_fixture.hpp"
#include "tests/support/scripted_http_server.hpp"
#include "texts/translate.hpp"

namespace {

std::string T(const char* key) { return Match3::Translate::text.at(key); }

// The public id is built from the status, so Item("paid", ...) becomes TXpaid and two items of one
// status share an id. Points and payout number are the same in each item, so the tests can compare
// those cells with constants.
nlohmann::json Item(const std::string& status, double amount, const std::string& sender, const std::string& date) {
    return {{"transaction_id_public", "TX" + status},
            {"redeem_point", 5000.5},
            {"amount", amount},
            {"currency", "BDT"},
            {"payment_method", "bkash"},
            {"payment_account", "01712345678"},
            {"payment_status", status},
            {"sender_account", sender},
            {"payment_complete_date", date},
            {"info", ""}};
}

// A negative `entries` stands for the real item count; zero or more is sent as given, so a test
// can make the count disagree with the data, such as 3 for four items.
std::string Answer(const nlohmann::json& items, int entries = -1) {
    return nlohmann::json{{"status", "success"},
                          {"errorCode", 0},
                          {"message", ""},
                          {"entries", entries < 0 ? static_cast<int>(items.size()) : entries},
                          {"data", items}}
        .dump();
}

// A date counts only in the zero-padded form with a space before the time, and only if that day
// and hour exist: 2000-02-29 passes because 2000 was a leap year, while 2021-02-29 and hour 24 are
// refused. A refused date yields an empty optional.
TEST(TransactionCells, DatesAndMaskedAccounts) {
    struct DateCase {
        const char* in;
        const char* longForm;  // nullptr: not a date
        const char* shortForm;
    } dates[] = {
        {"2021-03-07 18:05:00", "07.03.2021", "07.03.21"}, {"2000-02-29 00:00:00", "29.02.2000", "29.02.00"},
        {"2021-12-31 23:59:59", "31.12.2021", "31.12.21"}, {"2021-02-29 10:00:00", nullptr, nullptr},
        {"2021-3-7 18:05:00", nullptr, nullptr},           {"2021-03-07T18:05:00", nullptr, nullptr},
        {"2021-03-07 24:00:00", nullptr, nullptr},         {"", nullptr, nullptr},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(d.in);
        auto l = Match3::CompletionDate(d.in, false), s = Match3::CompletionDate(d.in, true);
        EXPECT_EQ(l.has_value(), d.longForm != nullptr);
        if (d.longForm) {
            EXPECT_EQ(*l, d.longForm);
            EXPECT_EQ(*s, d.shortForm);
        }
    }
    // Masking keeps the first and last three characters around two stars, so a number that arrives
    // already masked as 017*****678 ends in the same form. Six characters are enough for both
    // ends; with two or none only the stars remain.
    const std::pair<const char*, const char*> accounts[] = {
        {"01712345678", "017**678"}, {"017*****678", "017**678"}, {"123456", "123**456"}, {"12", "**"}, {"", "**"}};
    for (auto [in, out] : accounts) EXPECT_EQ(Match3::MaskedAccount(in), out) << in;
}

class TransactionLists : public AccountScreen {
protected:
    void SetUp() override {
        AccountScreen::SetUp();
        SignedInOffline(0.0f, "01712345678");
    }
    void Open(const char* button) {
        Press("UserMenuButton");
        Step(0.1);
        Press(button);
    }
    // A cleared row can still hang under ListContent while it waits to be destroyed, so pending
    // ones are skipped; counting them would make a cleared list look full. The pointers belong to
    // the engine, and the panel must exist, as its path is followed without a check.
    std::vector<GameObject*> Rows(const char* panel) {
        GameObject* p = engine->Find(panel);
        GameObject* content = p->FindChild("Window")->FindChild("List")->FindChild("ListContent");
        std::vector<GameObject*> rows;
        for (GameObject* r : content->children())
            if (!r->pendingDestroy()) rows.push_back(r);
        return rows;
    }
    // Asks about the whole hierarchy, so an indicator inside a closed panel counts as not loading.
    bool Loading(const char* panel) {
        return engine->Find(panel)->FindChild("Window")->FindChild("LoadingIndicator")->activeInHierarchy();
    }
    // Where the cell has a "Right" child, only that child's text counts; otherwise a text found
    // through the cell itself does. A missing cell or text gives a marker string, which cannot be
    // mistaken for the empty text of a blank amount.
    static std::string Cell(GameObject* row, const char* cell) {
        GameObject* c = row->FindDescendant(cell);
        GameObject* right = c ? c->FindChild("Right") : nullptr;
        ::Text* t = right ? right->GetComponent<::Text>() : c ? c->GetComponentInChildren<::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // `requests` is the total of list requests this server has received, not the new ones, so a
    // second fetch waits for 2. The request is awaited first because the client is also idle
    // before it has sent anything, and the idle check alone could pass too early.
    bool Answered(ScriptedHttpServer& s, std::size_t requests) {
        if (!StepUntil([&] { return WithoutBalanceReads(s.received()).size() >= requests; })) return false;
        if (!StepUntil([&] { return engine->http().running() == 0; })) return false;
        Step(0.05);  // the routine resumes on the frame after the answer
        return true;
    }
    ScriptedHttpServer scripted;
};

TEST_F(TransactionLists, ThePlayersListFillsEachCellByItsRules) {
    nlohmann::json items = nlohmann::json::array({
        Item("paid", 20.002, "BRAC iBanking", "2021-03-07 18:05:00"),
        Item("pending", 0, "", ""),
        Item("not_eligible", 0, "01999999999", ""),
        Item("refunded", 12, "01888888888", "not a date"),
    });
    scripted.Answer(Answer(items));
    Launch(scripted.baseUrl());
    Open("MyTransactionsButton");
    EXPECT_TRUE(Loading("UserTransactionsPanel"));
    ASSERT_TRUE(Answered(scripted, 1));
    EXPECT_FALSE(Loading("UserTransactionsPanel"));
    std::vector<GameObject*> rows = Rows("UserTransactionsPanel");
    ASSERT_EQ(rows.size(), 4u);
    // `status` is a text key, or nullptr where the template's "-" stays. `sender` is the literal
    // cell text, except for payment_account_brac, which is looked up below because the name "BRAC
    // iBanking" is shown translated.
    struct Want {
        const char *id, *amount, *sender, *status, *date;
    } want[] = {
        {"TXpaid", "20.002", "payment_account_brac", "payment_status_paid", "07.03.2021"},
        {"TXpending", "", "", "payment_status_pending", "-"},
        {"TXnot_eligible", "", "01999999999", "payment_status_not_eligible", "-"},
        {"TXrefunded", "12", "01888888888", nullptr, "-"},  // unknown status and a bad date keep the template's text
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(want[i].id);
        EXPECT_EQ(Cell(rows[i], "TransactionIdPublic"), want[i].id);
        EXPECT_EQ(Cell(rows[i], "RedeemPoint"), "5000.5");
        EXPECT_EQ(Cell(rows[i], "Amount"), want[i].amount);
        EXPECT_EQ(Cell(rows[i], "PaymentAccount"), "01712345678") << "the player's own number in full";
        std::string sender = want[i].sender;
        EXPECT_EQ(Cell(rows[i], "SenderAccount"), sender == "payment_account_brac" ? T("payment_account_brac") : sender);
        EXPECT_EQ(Cell(rows[i], "PaymentStatus"), want[i].status ? T(want[i].status) : std::string("-"));
        EXPECT_EQ(Cell(rows[i], "PaymentCompleteDate"), want[i].date);
    }
    EXPECT_NE(WithoutBalanceReads(scripted.received())[0].requestLine.find("/api/user/transactions"), std::string::npos);
}

// Unlike the player's own list, which leaves a zero amount blank, this one writes "0".
TEST_F(TransactionLists, ThePublicListMasksTheNumberShowsAmountZeroAndTheShortDate) {
    nlohmann::json items = nlohmann::json::array({Item("paid", 0, "BRAC iBanking", "2021-03-07 18:05:00"),
                                                  Item("pending", 24, "", "")});
    scripted.Answer(Answer(items));
    Launch(scripted.baseUrl());
    Open("AllTransactionsButton");
    ASSERT_TRUE(Answered(scripted, 1));
    std::vector<GameObject*> rows = Rows("TransactionsPanel");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cell(rows[0], "bKash"), "017**678");
    EXPECT_EQ(Cell(rows[0], "Point"), "5000.5");
    EXPECT_EQ(Cell(rows[0], "Amount"), "0");
    EXPECT_EQ(Cell(rows[0], "Date"), "07.03.21");
    EXPECT_EQ(Cell(rows[1], "Amount"), "24");
    EXPECT_EQ(Cell(rows[1], "Date"), "-");
    EXPECT_NE(WithoutBalanceReads(scripted.received())[0].requestLine.find("POST /api/transactions"), std::string::npos);
}

TEST_F(TransactionLists, NoEntriesGiveOneNoEntriesRowAndFailuresLeaveTheIndicatorUp) {
    struct Case {
        std::string answer;
        std::size_t rows;
        bool loading;
    } cases[] = {
        {Answer(nlohmann::json::array()), 1, false},
        {"", 0, true},
        {R"({"status":"error","errorCode":4006})", 0, true},
        {"not json", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        for (const char* which : {"MyTransactionsButton", "AllTransactionsButton"}) {
            // A new server for each round starts the request count at zero, so each round can wait
            // for 1.
            ScriptedHttpServer s;
            s.Answer(c.answer);
            Launch(s.baseUrl());
            Open(which);
            ASSERT_TRUE(Answered(s, 1));
            const char* panel = std::string(which) == "MyTransactionsButton" ? "UserTransactionsPanel" : "TransactionsPanel";
            std::vector<GameObject*> rows = Rows(panel);
            EXPECT_EQ(rows.size(), c.rows) << which;
            if (c.rows == 1) {
                EXPECT_NE(rows[0]->name.find("NoEntries"), std::string::npos);
            }
            EXPECT_EQ(Loading(panel), c.loading) << which;
            EXPECT_FALSE(MessageShown()) << "no message for the lists";
        }
    }
}

TEST_F(TransactionLists, RowsAccumulateUntilThePanelIsShownAgain) {
    scripted.Answer(Answer(nlohmann::json::array({Item("paid", 1, "", ""), Item("pending", 0, "", "")})));
    Launch(scripted.baseUrl());
    Open("MyTransactionsButton");
    ASSERT_TRUE(Answered(scripted, 1));
    // Calling the fetch directly skips showing the panel, which is the step that clears the list,
    // so the second answer is added to the first: 2 + 2 = 4 rows.
    api->UserTransactions();  // fetched again without reopening
    ASSERT_TRUE(Answered(scripted, 2));
    EXPECT_EQ(Rows("UserTransactionsPanel").size(), 4u) << "every row twice";
    Press("Canvas/UserTransactionsPanel/Window/CloseButton");
    EXPECT_FALSE(Loading("UserTransactionsPanel"));
    Press("MyTransactionsButton");
    EXPECT_TRUE(Loading("UserTransactionsPanel"));
    Step(1.0 / 60);
    // The total is 3: two fetches before the close and one from reopening.
    ASSERT_TRUE(Answered(scripted, 3));
    EXPECT_EQ(Rows("UserTransactionsPanel").size(), 2u) << "showing the panel cleared it";
}

TEST_F(TransactionLists, ClosingAndReopeningWhileTheRequestIsOnTheWayShowsEachRowOnce) {
    for (const char* list : {"MyTransactionsButton", "AllTransactionsButton"}) {
        SCOPED_TRACE(list);
        ScriptedHttpServer slow;
        // The delay keeps the first request open while the panel is closed and shown again. Both
        // requests bring two rows, so the list would hold four if the first answer were still
        // used.
        slow.Answer(Answer(nlohmann::json::array({Item("paid", 1, "", ""), Item("pending", 0, "", "")})), 400);
        Launch(slow.baseUrl());
        const char* panel = std::string(list) == "MyTransactionsButton" ? "UserTransactionsPanel" : "TransactionsPanel";
        Open(list);
        Step(0.1);  // the first request is on its way
        Press(std::string("Canvas/") + panel + "/Window/CloseButton");
        Press(list);
        ASSERT_TRUE(Answered(slow, 2));
        EXPECT_EQ(Rows(panel).size(), 2u) << "only the latest request's answer fills the list";
        EXPECT_FALSE(Loading(panel));
    }
}

TEST_F(TransactionLists, AnItemWithAWrongFieldIsLeftOutAndTheOthersShow) {
    // Items 1 and 2 each get one field of the wrong type below, a string for the points and a
    // number for the status. The log numbers items from zero, as the array does.
    nlohmann::json items = nlohmann::json::array({Item("paid", 1, "", ""), Item("pending", 2, "", ""), Item("paid", 3, "", "")});
    items[1]["redeem_point"] = "lots";
    items[2]["payment_status"] = 7;
    nlohmann::json more = items;
    // The added item is valid in itself, so only the count of 3 can keep it out of the list.
    more.push_back(Item("paid", 4, "", ""));
    scripted.Answer(Answer(more, 3));  // the fourth item lies past `entries`
    Launch(scripted.baseUrl());
    LogCapture log;
    Open("MyTransactionsButton");
    ASSERT_TRUE(Answered(scripted, 1));
    std::vector<GameObject*> rows = Rows("UserTransactionsPanel");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Cell(rows[0], "Amount"), "1");
    EXPECT_TRUE(log.ContainsSubstring("list item 1 left out: redeem_point"));
    EXPECT_TRUE(log.ContainsSubstring("list item 2 left out: payment_status"));
}

}  // namespace
