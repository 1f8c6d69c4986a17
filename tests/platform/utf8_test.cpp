/*
 * Checks the UTF-8 helpers first on plain strings and then through an input field in a running
 * engine. The string tests share one rule: a well-formed sequence is one character, and a byte
 * that belongs to none is one character by itself. The field tests select the field, queue keys or
 * text, and step the engine once before they read the result, since queued input has to be taken
 * up by a step.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/runtime.hpp"
#include "platform/system/utf8.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/input.hpp"
#include "platform/ui/widgets.hpp"

namespace {

// ক্ল (ka, hasanta, la) is three code points drawn as one conjunct.
const std::string kKa = "\u0995", kHasanta = "\u09CD", kLa = "\u09B2", kA = "\u0985";

TEST(Utf8, TruncateKeepsWholeCharactersOfMixedBengaliAndLatin) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    // The limit counts code points, not bytes or drawn shapes. In the fourth case "ab", ka and
    // hasanta use up the 4, so the conjunct is cut before la. The last literal is written in two
    // pieces because a hex escape takes in every hex digit after it, and "\x80b" would be one
    // escape.
    const Case cases[] = {
        {kA + "a", 1, kA},
        {kA + "a", 2, kA + "a"},
        {"a" + kA, 1, "a"},
        {"ab" + kKa + kHasanta + kLa + "c", 4, "ab" + kKa + kHasanta},
        {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80"},  // four bytes, one character
        {"abc", 0, ""},
        {"", 3, ""},
        {"a\x80" "b", 2, "a\x80"},  // a stray continuation byte is a character of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.limit));
        EXPECT_EQ(Utf8::Truncate(c.text, c.limit), c.expected);
    }
}

TEST(Utf8, IllFormedBytesCountAsOneCharacterEachAndDecodeAsTheReplacement) {
    struct Case {
        std::string text;
        std::u32string decoded;
    };
    // ED A0 80 would give U+D800 and F4 90 80 80 would give U+110000. Neither may be encoded, so
    // each of their bytes becomes a replacement.
    const Case cases[] = {
        {"a\x80", U"a\uFFFD"},
        {"\xE0\xA6", U"\uFFFD\uFFFD"},          // a three-byte sequence cut short
        {"\xC0\xAF", U"\uFFFD\uFFFD"},          // an overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xFF" "z", U"\uFFFDz"},
        {kKa + kHasanta + kLa, U"\u0995\u09CD\u09B2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8::Decode(c.text), c.decoded);
        EXPECT_EQ(Utf8::Length(c.text), c.decoded.size());
    }
    EXPECT_EQ(Utf8::Encode(U"\u0995a\U0001F600"), kKa + "a\xF0\x9F\x98\x80");
    // A lone surrogate has no UTF-8 form, so it is written as U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(Utf8::Encode(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
}

TEST(Utf8, BackspaceRemovesOneCodePointAlsoInsideAConjunct) {
    std::string s = "x" + kKa + kHasanta + kLa;
    Utf8::PopBack(s);
    EXPECT_EQ(s, "x" + kKa + kHasanta);
    Utf8::PopBack(s);
    EXPECT_EQ(s, "x" + kKa);
    std::string broken = "a\xE0\xA6";  // a sequence cut short goes byte by byte
    Utf8::PopBack(broken);
    EXPECT_EQ(broken, "a\xE0");
    std::string empty;
    Utf8::PopBack(empty);
    EXPECT_EQ(empty, "");
}

TEST(Utf8, InputFieldLimitAndTypedBackspaceCountCharacters) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    auto& field = engine.CreateObject("Field").AddComponent<InputField>();
    field.characterLimit = 1;
    field.SetText(kA + "a");
    EXPECT_EQ(field.text(), kA);

    // Here 0 means no limit: all five code points go in, and the key then takes off la alone.
    field.characterLimit = 0;
    field.SetText("ab" + kKa + kHasanta + kLa);
    engine.events().SetSelected(field.gameObject().ref());
    engine.input().QueueKey(EditKey::Backspace);
    engine.Step(1.0 / 60);
    EXPECT_EQ(field.text(), "ab" + kKa + kHasanta);
}

TEST(Utf8, TypedBytesThatAreNotUtf8ReachAFieldAsReplacementCharacters) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    auto& field = engine.CreateObject("Field").AddComponent<InputField>();
    engine.events().SetSelected(field.gameObject().ref());
    engine.input().QueueText("ab\xff");
    engine.input().QueueText("\xe0\xa6");  // a Bengali letter cut after two of its three bytes
    engine.Step(1.0 / 60);
    EXPECT_EQ(field.text(), "ab\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(Utf8::IsValid(field.text()));
    field.SetText(std::string("x\x80y"));
    EXPECT_EQ(field.text(), "x\xEF\xBF\xBDy");
    EXPECT_EQ(Utf8::Repaired(kKa + kLa), kKa + kLa) << "valid text is left alone";
}

}  // namespace
