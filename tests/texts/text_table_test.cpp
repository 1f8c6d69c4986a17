/*
 * Holds the game's text table against a fixture file, first in process through Translate and then
 * through the output of the game binary's text commands. Between these it checks the number
 * placeholder and the captions that UITranslation puts on buttons and titles. ReadTsv loads the
 * expected rows for both the table and the Bijoy samples.
 */
#include <gtest/gtest.h>
#include "app/runtime.hpp"

#include <fstream>
#include <set>

#include "scenes/ui_factory.hpp"
#include "texts/translate.hpp"
#include "texts/ui_translation.hpp"
#include "tests/support/run_program.hpp"

namespace {

// Splits at the first tab, so later tabs stay in the text. Lines without a tab are dropped, and a
// file that does not open gives no rows.
std::vector<std::pair<std::string, std::string>> ReadTsv(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        auto tab = line.find('\t');
        if (tab != std::string::npos) rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return rows;
}

const std::string kFixture = std::string(MATCH3_SOURCE_DIR) + "/tests/texts/text_table.tsv";

TEST(TextTable, HoldsItsTextsInOrderByteForByte) {
    // The fifty texts the game was given come first, as given; the game's own follow.
    auto expected = ReadTsv(kFixture);
    // Must stop the test on failure, because the next line indexes row 49, the last of the fifty
    // given texts.
    ASSERT_EQ(expected.size(), 55u);
    EXPECT_EQ(expected[49].first, "help_faq_app_not_working_answer");
    EXPECT_EQ(Match3::Translate::Entries(), expected);
    // A key used twice would be two rows in the file but one entry in the map, so equal sizes also
    // show that the keys are unique.
    EXPECT_EQ(Match3::Translate::text.size(), expected.size());
    for (const auto& [key, text] : expected) EXPECT_EQ(Match3::Translate::text.at(key), text) << key;

    // The numbers the texts carry are there as typed.
    auto has = [](const char* key, const char* part) {
        return Match3::Translate::text.at(key).find(part) != std::string::npos;
    };
    EXPECT_TRUE(has("sign_in_min_char_username", "8") && has("sign_in_min_char_password", "8"));
    EXPECT_TRUE(has("redeem_success_messege", " 3 ") && has("redeem_success_messege", "21") &&
                has("redeem_success_messege", " 5 "));
    EXPECT_TRUE(has("min_redeem_point_sync_problem", "50") && has("min_redeem_point_sync_problem", "100"));
}

TEST(TextTable, TheMinimumIsPutInPlaceOfItsPlaceholder) {
    // Two different values show that the number comes from the argument and is not typed into the
    // text.
    for (long long minimum : {5000LL, 3000LL}) {
        std::string t = Match3::Translate::WithNumber("min_redeem_point", minimum);
        // The words around the number are in the table's Bijoy encoding, so the text is searched
        // before any conversion.
        EXPECT_NE(t.find("Kgc‡¶ " + std::to_string(minimum) + " P‡Kvweb"), std::string::npos) << t;
        EXPECT_EQ(t.find("INT_NUMBER"), std::string::npos);
    }
}

TEST(TextTable, ButtonsGetTheirCaptionOnTheFirstLabelBelowThem) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    GameObject& canvas = Scenes::MakeCanvas(engine, "Canvas");
    Button& redeem = Scenes::MakeButton(canvas, "Redeem", "placeholder", {}, {200, 60});
    // The caption sits one level further down, under a decoration without a label.
    GameObject& deco = engine.CreateObject("Decoration", &redeem.gameObject());
    GameObject* caption = redeem.gameObject().FindChild("Text");
    // Moved below the decoration, the caption is no longer a direct child of the button, so the
    // search has to go past a child without a Text.
    caption->SetParent(&deco);
    Text& title = Scenes::MakeLabel(canvas, "Title", "placeholder", {}, {200, 60}, 20);
    auto& tr = canvas.AddComponent<Match3::UITranslation>();
    tr.userAccountRedeemButton = &redeem;
    tr.userAccountTransactionsTitle = &title;
    engine.Step(1.0 / 60);
    EXPECT_EQ(caption->GetComponent<Text>()->text, Match3::Translate::text.at("user_account_button_redeem"));
    // The table's text is in the legacy encoding, so the label has to be marked as such when it
    // gets the caption.
    EXPECT_TRUE(caption->GetComponent<Text>()->legacyBengali);
    EXPECT_EQ(title.text, Match3::Translate::text.at("user_account_transactions_title"));
    tr.HelpUITranslation();  // fields left unset are skipped
}

TEST(TextCommands, ListTheTableAndTranscodeStandardInput) {
    auto stored = RunProgram(Match3Binary(), {"texts"});
    // RunProgram reports 127 when the binary cannot be started and -1 when it did not exit
    // normally, so both stop the test here.
    ASSERT_EQ(stored.status, 0);
    std::ifstream in(kFixture);
    std::string fixture((std::istreambuf_iterator<char>(in)), {});
    // The output includes stderr, so a stray warning fails this as well as a wrong text.
    EXPECT_EQ(stored.output, fixture);

    auto unicode = RunProgram(Match3Binary(), {"texts", "--unicode"});
    ASSERT_EQ(unicode.status, 0);
    int lines = 0;
    // Counts only lines ended by a newline; each round starts just behind the one before.
    for (std::size_t at = 0, next; (next = unicode.output.find('\n', at)) != std::string::npos; at = next + 1, ++lines) {
        std::string line = unicode.output.substr(at, next - at);
        std::string key = line.substr(0, line.find('\t')), text = line.substr(line.find('\t') + 1);
        if (key == "login_info_who_is_eligible") {
            EXPECT_EQ(text, Match3::Translate::text.at(key)) << "the English text stays as it is";
            continue;
        }
        // Sensible Bengali: no Latin letter is left but in a placeholder.
        std::string rest = text;
        // The placeholder is ten characters long. Only its first occurrence is taken out, so a
        // second one would fail the letter check.
        if (auto p = rest.find("INT_NUMBER"); p != std::string::npos) rest.erase(p, 10);
        for (char c : rest) EXPECT_FALSE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << key << ": " << text;
    }
    // One line for each of the 55 texts, so none is missing and none breaks over two lines.
    EXPECT_EQ(lines, 55);

    auto samples = ReadTsv(std::string(MATCH3_SOURCE_DIR) + "/tests/texts/bijoy_samples.tsv");
    samples.erase(samples.begin());  // header
    std::string input, expected;
    for (const auto& [bijoy, uni] : samples) {
        input += bijoy + "\n";
        expected += uni + "\n";
    }
    // All samples go in as one input, so the command must convert line by line and keep their
    // order and line ends.
    auto converted = RunProgram(Match3Binary(), {"bijoy-to-unicode"}, input);
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.output, expected);
}

}  // namespace
