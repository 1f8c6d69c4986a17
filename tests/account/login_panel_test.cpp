/*
 * Drives the login panel with queued taps, text and key presses, and reads back what the fields
 * draw, which one has the focus and what the game logs. The helpers that queue input step the
 * engine themselves, so a check can follow them directly. Typed text and keys name no field and go
 * to the focused one, so a test has to focus a field first. The first test is one long session
 * whose steps build on each other, and the second closes the panel and types on.
 */
#include <functional>
#include <string>

#include "platform/engine/log.hpp"
#include "tests/support/input_steps.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/input.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/pref_keys.hpp"
#include "tests/match3/board_fixture.hpp"

namespace {

// The login panel as a player meets it on a first start, driven through the input path only.
class LoginPanel : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The preferences are written before Launch, so that the game starts signed out and in
        // English.
        prefs.SetInt(Match3::PrefKeys::kLoggedIn, 0);
        prefs.SetString(Match3::PrefKeys::kLanguage, "en");  // the captions and hints checked below
        Launch();
        // The fields are looked up only after Launch, and both tests use these two pointers to the
        // end.
        user = Find("UsernameInput")->GetComponent<InputField>();
        pass = Find("PasswordInput")->GetComponent<InputField>();
    }
    void Tap(const char* name) {
        Headless::Tap(*engine, Headless::ScreenCentre(*Find(name)));
        Step();
    }
    void Type(const std::string& text) {
        engine->input().QueueText(text);
        Step();
    }
    // All presses are queued before the single step, so eight backspaces are handled together.
    void Key(EditKey key, int times = 1) {
        for (int i = 0; i < times; ++i) engine->input().QueueKey(key);
        Step();
    }
    // Gives the text as drawn, which differs from the field's own text() when a password is masked
    // or a hint stands in for an empty field.
    const Text& Shown(InputField* f) const { return *f->textComponent.Get(); }
    std::string ToggleCaption() { return Find("PasswordShowButton")->FindChild("Text")->GetComponent<Text>()->text; }
    bool Highlighted(const char* field) { return Find((std::string(field) + "Focus").c_str())->activeSelf(); }

    InputField* user = nullptr;
    InputField* pass = nullptr;
};

// The steps run in table order on one game, so moving or dropping one breaks the checks after it.
// The local type Step also hides the fixture's Step() in here, which is why the actions use Tap,
// Type and Key.
TEST_F(LoginPanel, TypingTabEnterAndShowHideWorkAsAPlayerExpects) {
    const std::string prefilled = pass->text();
    // Later steps rest on this length: 8 characters and the "9" make 9 stars, and the "Q" makes
    // 10.
    ASSERT_EQ(prefilled.size(), 8u);
    LogCapture log;
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    } steps[] = {
        {"the filled-in password is readable, nothing is focused", [] {},
         [&] {
             EXPECT_EQ(Shown(pass).text, prefilled);
             EXPECT_EQ(ToggleCaption(), "Hide");
             EXPECT_FALSE(user->focused() || pass->focused());
             EXPECT_FALSE(Highlighted("UsernameInput") || Highlighted("PasswordInput"));
             EXPECT_EQ(Shown(user).caret, TextCaret::None);
         }},
        {"a tap focuses the user name: caret after the text and a highlight", [&] { Tap("UsernameInput"); },
         [&] {
             EXPECT_TRUE(user->focused());
             EXPECT_EQ(Shown(user).caret, TextCaret::End);
             EXPECT_TRUE(Highlighted("UsernameInput"));
             EXPECT_FALSE(Highlighted("PasswordInput"));
         }},
        {"backspaces empty it: the hint shows, drawn unlike typed text, caret before it",
         [&] { Key(EditKey::Backspace, 8); },
         [&] {
             EXPECT_EQ(user->text(), "");
             EXPECT_EQ(Shown(user).text, user->placeholder);
             EXPECT_FALSE(user->placeholder.empty());
             EXPECT_EQ(Shown(user).color, user->placeholderColor);
             // Without this, the colour check above would also pass if hint and typed text looked
             // the same.
             EXPECT_NE(user->placeholderColor, user->textColor);
             EXPECT_EQ(Shown(user).caret, TextCaret::Start);
         }},
        {"typed text goes to the focused field in the text colour", [&] { Type("PLAYER42"); },
         [&] {
             EXPECT_EQ(user->text(), "PLAYER42");
             EXPECT_EQ(Shown(user).color, user->textColor);
             EXPECT_EQ(pass->text(), prefilled);
         }},
        {"Tab moves to the password", [&] { Key(EditKey::Tab); },
         [&] {
             EXPECT_TRUE(pass->focused());
             EXPECT_FALSE(user->focused());
             EXPECT_TRUE(Highlighted("PasswordInput"));
             EXPECT_FALSE(Highlighted("UsernameInput"));
             EXPECT_EQ(Shown(user).caret, TextCaret::None);
         }},
        {"a password of one's own is masked", [&] { Type("9"); },
         [&] {
             EXPECT_EQ(pass->text(), prefilled + "9");
             EXPECT_EQ(Shown(pass).text, std::string(9, '*'));
             EXPECT_EQ(ToggleCaption(), "Show");
         }},
        {"Show reveals it and typing keeps it shown", [&] { Tap("PasswordShowButton"); Tap("PasswordInput"); Type("Q"); },
         [&] {
             // The action taps the field again after the button, so that the "Q" has a focused
             // field to go to.
             EXPECT_EQ(Shown(pass).text, prefilled + "9Q");
             EXPECT_EQ(ToggleCaption(), "Hide");
         }},
        {"Hide masks it", [&] { Tap("PasswordShowButton"); },
         [&] {
             EXPECT_EQ(Shown(pass).text, std::string(10, '*'));
             EXPECT_EQ(ToggleCaption(), "Show");
         }},
        {"Tab from the password goes back to the user name", [&] { Tap("PasswordInput"); Key(EditKey::Tab); },
         [&] { EXPECT_TRUE(user->focused()); }},
        {"Enter with a name and a password of one's own logs in", [&] { Key(EditKey::Return); },
         [&] {
             EXPECT_TRUE(log.ContainsSubstring("Api: login"));
             // The capture began before the first step, so this covers the whole session and not
             // only the Enter.
             EXPECT_FALSE(log.ContainsSubstring("Api: register"));
             EXPECT_FALSE(user->focused());
             EXPECT_TRUE(Find("BusyPanel")->activeInHierarchy()) << "the request is under way";
         }},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        s.check();
    }
}

TEST_F(LoginPanel, AClosedPanelTakesNoMoreTyping) {
    Tap("UsernameInput");
    Headless::Tap(*engine, Headless::ScreenCentre(*Find("LoginPanel")->FindDescendant("CloseButton")));
    Step();
    // If the panel were still open, the typing below would prove nothing about a closed one.
    ASSERT_FALSE(Find("LoginPanel")->activeInHierarchy());
    std::string before = user->text();
    Type("ZZ");
    EXPECT_EQ(user->text(), before);
}

}  // namespace
