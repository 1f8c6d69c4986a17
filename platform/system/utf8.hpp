#pragma once
// UTF-8 text, one code point at a time. A byte that does not start a well-formed sequence (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate or a value past U+10FFFF)
// counts as one character and decodes as U+FFFD, so every function agrees on what a character is
// and none ever splits a well-formed one.
#include <cstddef>
#include <string>
#include <string_view>

namespace Utf8 {

constexpr char32_t kReplacement = 0xFFFD;

/// The code point at s[i], moving i past it (by one byte for an ill-formed one). i < s.size().
char32_t Next(std::string_view s, std::size_t& i);
/// Every code point of the text.
std::u32string Decode(std::string_view s);
/// The UTF-8 form of the code points (an invalid one is written as U+FFFD).
std::string Encode(std::u32string_view codePoints);
void Append(std::string& out, char32_t codePoint);
/// Whether every byte of the text belongs to a well-formed sequence.
bool IsValid(std::string_view s);
/// The text with each ill-formed byte replaced by U+FFFD (the text itself when it is valid).
std::string Repaired(std::string_view s);
/// Characters (code points) in the text.
std::size_t Length(std::string_view s);
/// The first `maxCharacters` characters of the text (all of it when it is shorter).
std::string Truncate(std::string_view s, std::size_t maxCharacters);
/// Removes the last character (what a backspace removes); nothing on an empty text.
void PopBack(std::string& s);

}  // namespace Utf8
