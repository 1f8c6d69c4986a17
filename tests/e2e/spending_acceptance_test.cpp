// Spending choco beans, end to end with the real match3-server and the game's scripted headless
// runs: a signed-in player with 6000 beans on the server opens the account screen, enters a bKash
// number, redeems and opens "my transactions"; the operator then pays (or rejects) the request
// with `match3-server admin`, and the list, reopened, shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "account/transaction_rows.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"
#include "texts/translate.hpp"

namespace {

using namespace Match3::PrefKeys;

// Ends with a slash so that a test appends only the field, as in "PaymentStatus/Right". Ui returns
// the first object with a matching path, so with several rows of this name the one listed first in
// the dump is read.
const char* kRow = "Canvas/UserTransactionsPanel/Window/List/ListContent/UserTransactionRow/";

// Each test gets a server process and a temporary folder of its own. The runs of one test share
// the data folder, so a later run starts from what the earlier one saved there.
class SpendingAcceptance : public ::testing::Test {
protected:
    // The order matters: the server's port is needed by the config and the clients, Fund needs the
    // id, and the login comes after Fund so that its answer already holds the 6000 beans that go
    // into the preferences. Save comes last, because the game is a separate process and sees only
    // the file.
    void SetUp() override {
        server = std::make_unique<ServerProcess>("sqlite");
        std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/config/development.json");
        nlohmann::json cfg = nlohmann::json::parse(in);
        cfg["backend"]["development"]["baseUrl"] = "http://127.0.0.1:" + std::to_string(server->port()) + "/api/";
        // The temporary stream closes at the end of this statement, so the config is complete on
        // disk before a run reads it.
        std::ofstream(config) << cfg.dump();
        TestClient client(server->port());
        auto [newId, user] = NewAccount(client, "SPENDER001");
        id = newId;
        Fund(6000);
        auto login = client.Post("user/login", nlohmann::json{{"username", user}, {"password", "PASSWORD1"}, {"method", "quick"}});
        nlohmann::json d = login.json()["data"];
        PreferenceStore prefs(data / "prefs.json");
        prefs.SetInt(kGlobalSettingsFinished, 1);
        prefs.SetInt(kMatch3SettingsFinished, 1);
        prefs.SetInt(kInitialScoringFinished, 1);
        prefs.SetInt(kLoggedIn, 1);
        prefs.SetInt(kCollectChocoBean, 1);
        // A field missing from the login answer reads as null and get throws, so a failed login
        // ends the set-up here instead of starting the game with wrong values.
        prefs.SetInt(kServeAds, d["serveAds"].get<int>());
        prefs.SetString(kUserId, d["id"].get<std::string>());
        prefs.SetString(kUserUsername, d["username"].get<std::string>());
        prefs.SetString(kUserAccountNumber, d["accountNumber"].get<std::string>());
        prefs.SetFloat(kDiamondPoint, d["point"].get<float>());
        prefs.Save();
    }
    // Pays in requests of at most 2000: 6000 goes as three of 2000, 5000 would go as 2000, 2000
    // and 1000. Zero or less sends nothing. It returns void because ASSERT_EQ needs that.
    void Fund(int beans) {
        TestClient client(server->port());
        for (int left = beans; left > 0; left -= 2000)
            ASSERT_EQ(client.Post("addpoint", nlohmann::json{{"id", id}, {"username", "SPENDER001"}, {"point", std::min(left, 2000)}})
                          .json()["status"],
                      "success");
    }
    // Runs a script on the data folder; returns the state dump it wrote.
    nlohmann::json Run(const std::string& name, const std::string& script) {
        // The name keeps the script, dump and log of each run apart, so the runs of one test need
        // different names.
        std::filesystem::path file = dir / (name + ".txt"), dump = dir / (name + ".json");
        // The dump command is added behind the script and so records the state after its last
        // step. A script has to end with a newline, or its last command and the dump would share a
        // line.
        std::ofstream(file) << script << "dump " << dump.string() << "\n";
        auto r = RunProgram(Match3Binary(), {"--script", file.string(), "--scene", "Match3", "--data-dir", data.string(),
                                             "--config", config, "--log", (dir / (name + ".log")).string()});
        EXPECT_EQ(r.status, 0) << r.output;
        std::ifstream in(dump);
        // Parsing without exceptions turns a missing or broken dump into a discarded value, which
        // a caller can test with is_discarded.
        return nlohmann::json::parse(in, nullptr, false);
    }
    // A path that is not in the dump gives "<no path>" with the path filled in, so the failed
    // comparison names the object. An object without text gives an empty string.
    static std::string Ui(const nlohmann::json& state, const std::string& path) {
        for (const auto& o : state["ui"])
            if (o["path"] == path) return o.value("text", "");
        return "<no " + path + ">";
    }
    // Works on the database file of the server that is still running. The --db option is added
    // behind the caller's words, so {"reject", txid} becomes "admin reject txid --db sqlite:...".
    int Admin(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"admin"};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.end(), {"--db", "sqlite:" + server->dbPath()});
        auto r = RunProgram(MATCH3_SERVER_BINARY, all);
        EXPECT_EQ(r.status, 0) << r.output;
        return r.status;
    }
    nlohmann::json ServerList() {
        TestClient client(server->port());
        return client.Post("user/transactions", nlohmann::json{{"id", id}, {"username", "SPENDER001"}}).json();
    }
    // Takes the balance from the answer to a fresh login, independent of what the game has stored
    // on the device.
    double ServerBalance() {
        TestClient client(server->port());
        auto r = client.Post("user/login", nlohmann::json{{"username", "SPENDER001"}, {"password", "PASSWORD1"}, {"method", "quick"}});
        return r.json()["data"]["point"].get<double>();
    }
    static std::string T(const char* key) { return Match3::Translate::text.at(key); }

    // Has to stay above data and config: members are initialised in the order of declaration, and
    // both are built from it.
    TempDir dir;
    std::filesystem::path data = dir / "data";
    std::string config = (dir / "config.json").string();
    std::unique_ptr<ServerProcess> server;
    std::string id;
};

// The message panel has to appear and be gone again before the list is opened, hence the long wait
// between its two checks. The script ends with the player's list open, so a dump or further steps
// can follow directly.
const char* kRedeem =
    "wait 1\n"
    "click UserMenuButton\n"
    "wait 0.5\n"
    "expect-active Canvas/AccountPanel 1\n"
    "type PaymentAccountInput 01712345678\n"
    "wait 2\n"
    "click AccountRedeemButton\n"
    "wait 0.5\n"
    "expect-active Canvas/RedeemConfirmPanel 1\n"
    "click ConfirmButton\n"
    "wait 2\n"
    "expect-active Canvas/BigMessagePanel 1\n"
    "wait 10\n"
    "expect-active Canvas/BigMessagePanel 0\n"
    "click MyTransactionsButton\n"
    "wait 2\n";

// Neither types nor redeems: a new run only opens the list again, so what it shows beyond the
// first run comes from the operator's action in between.
const char* kReopen =
    "wait 1\n"
    "click UserMenuButton\n"
    "wait 0.5\n"
    "click MyTransactionsButton\n"
    "wait 2\n";

TEST_F(SpendingAcceptance, ARedemptionShowsPendingAndOnceTheOperatorPaysItShowsPaidWithItsDate) {
    // The player's list is closed before the public one is opened, yet both are checked from this
    // one dump, so the dump has to include the objects of a closed panel.
    nlohmann::json state = Run("redeem", std::string(kRedeem) + "screenshot " + (dir / "list.png").string() + "\n" +
                                             "click Canvas/UserTransactionsPanel/Window/CloseButton\n"
                                             "click AllTransactionsButton\n"
                                             "wait 2\n");
    ASSERT_FALSE(state.is_discarded());
    EXPECT_EQ(state["prefs"][kDiamondPoint].get<double>(), ServerBalance()) << "the local balance is the server's answer";
    EXPECT_EQ(ServerBalance(), 0.0);
    EXPECT_EQ(state["prefs"][kUserPaymentAccount], "01712345678");
    EXPECT_EQ(Ui(state, std::string(kRow) + "PaymentStatus/Right"), T("payment_status_pending"));
    EXPECT_EQ(Ui(state, std::string(kRow) + "RedeemPoint/Right"), "6000");
    EXPECT_EQ(Ui(state, std::string(kRow) + "PaymentAccount/Right"), "01712345678");
    std::string txid = Ui(state, std::string(kRow) + "TransactionIdPublic/Right");
    // An ASSERT, because the operator's command below needs this id to name the right request.
    ASSERT_EQ(txid, ServerList()["data"][0]["transaction_id_public"]);
    EXPECT_GT(std::filesystem::file_size(dir / "list.png"), 10000u);
    // The public list shows it too, masked and without a date while it waits.
    const std::string publicRow = "Canvas/TransactionsPanel/Window/List/ListContent/TransactionRow/";
    // The first and last three digits stay: 01712345678 becomes 017**678.
    EXPECT_EQ(Ui(state, publicRow + "bKash/Text"), "017**678");
    EXPECT_EQ(Ui(state, publicRow + "Point/Text"), "6000");
    // 6000 beans are worth 24 here, which is 250 beans for one.
    EXPECT_EQ(Ui(state, publicRow + "Amount/Text"), "24");
    EXPECT_EQ(Ui(state, publicRow + "Date/Text"), "-");

    ASSERT_EQ(Admin({"pay", txid, "--sender", "01999999999"}), 0);
    state = Run("reopen", kReopen);
    EXPECT_EQ(Ui(state, std::string(kRow) + "PaymentStatus/Right"), T("payment_status_paid"));
    EXPECT_EQ(Ui(state, std::string(kRow) + "SenderAccount/Right"), "01999999999");
    // The expected date is taken from the server's record and not from the clock, so a run around
    // midnight gives the same result.
    std::string completed = ServerList()["data"][0]["payment_complete_date"];
    auto shown = Match3::CompletionDate(completed, false);
    ASSERT_TRUE(shown) << completed;
    EXPECT_EQ(Ui(state, std::string(kRow) + "PaymentCompleteDate/Right"), *shown);
    state = Run("public", std::string(kReopen) + "click Canvas/UserTransactionsPanel/Window/CloseButton\n"
                                                 "click AllTransactionsButton\nwait 2\n");
    // The fallback "?" turns a date that cannot be converted into a readable mismatch.
    EXPECT_EQ(Ui(state, "Canvas/TransactionsPanel/Window/List/ListContent/TransactionRow/Date/Text"),
              Match3::CompletionDate(completed, true).value_or("?"));
    // The comparisons above use CompletionDate for the expected text too, so the shape of the text
    // is checked separately.
    EXPECT_TRUE(std::regex_match(*shown, std::regex(R"(\d\d\.\d\d\.\d{4})")));
}

TEST_F(SpendingAcceptance, ARejectedRedemptionShowsNotEligibleAndTheBeansGoBack) {
    nlohmann::json state = Run("redeem", kRedeem);
    std::string txid = Ui(state, std::string(kRow) + "TransactionIdPublic/Right");
    ASSERT_EQ(Ui(state, std::string(kRow) + "PaymentStatus/Right"), T("payment_status_pending"));
    ASSERT_EQ(Admin({"reject", txid}), 0);
    EXPECT_EQ(ServerBalance(), 6000.0) << "the beans are back on the account";
    state = Run("reopen", kReopen);
    EXPECT_EQ(Ui(state, std::string(kRow) + "PaymentStatus/Right"), T("payment_status_not_eligible"));
    EXPECT_EQ(Ui(state, std::string(kRow) + "PaymentCompleteDate/Right"), "-") << "never paid";

    // The account screen shows the refund (the device learns it from the service), and the
    // player can redeem it again: the confirmed amount is the amount the operator is asked to pay.
    EXPECT_EQ(state["prefs"][kDiamondPoint].get<double>(), 6000.0);
    EXPECT_EQ(Ui(state, "Canvas/AccountPanel/Window/DiamondPointText"), "6000");
    state = Run("again", "wait 1\nclick UserMenuButton\nwait 1\nexpect-text Canvas/AccountPanel/Window/DiamondPointText 6000\n"
                         "click AccountRedeemButton\nwait 1\nexpect-active Canvas/RedeemConfirmPanel 1\n"
                         "expect-text Canvas/RedeemConfirmPanel/Window/Points 6000\nclick ConfirmButton\nwait 2\n");
    ASSERT_FALSE(state.is_discarded());
    // Calls the program directly because the printed list is needed, and Admin returns only the
    // status.
    auto pending = RunProgram(MATCH3_SERVER_BINARY, {"admin", "pending", "--db", "sqlite:" + server->dbPath()});
    ASSERT_EQ(pending.status, 0) << pending.output;
    // The tabs on both sides make these whole fields: 16000 or 240 would not match.
    EXPECT_TRUE(std::regex_search(pending.output, std::regex("\t6000\t24\t"))) << pending.output;
    EXPECT_EQ(ServerBalance(), 0.0);
}

}  // namespace
