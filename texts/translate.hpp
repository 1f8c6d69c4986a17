#pragma once
// Match3::Translate: the text table of the account screens and messages, from a text key to the
// text shown, with a column per language: Bengali (in the Bijoy encoding) and English. Besides the
// messages and account texts, the table holds the captions the screens lay out themselves (their
// Bengali in ScreenEntries). Built before its first use and never changed.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class PreferenceStore;

namespace Match3 {

/// The language the screens are shown in; one at a time.
enum class Language { Bengali, English };

class Translate {
public:
    /// Key to text, exactly as stored. Every caller uses a key of the table.
    static const std::unordered_map<std::string, std::string> text;
    /// The entries in table order: the fifty the game was given, then its own.
    static const std::vector<std::pair<std::string, std::string>>& Entries();
    /// Whether the key's text is Bengali (in the Bijoy encoding); the one other text is English.
    static bool IsBengali(const std::string& key);
    /// The text with INT_NUMBER replaced by the number's decimal digits.
    static std::string WithNumber(const std::string& key, long long number);

    /// The Bengali captions of the screens' own labels and buttons, in the Bijoy encoding.
    static const std::vector<std::pair<std::string, std::string>>& ScreenEntries();
    /// The English column: one text for every key of Entries() and of ScreenEntries().
    static const std::unordered_map<std::string, std::string>& English();
    /// The key's text in `language` (INT_NUMBER left in place). A key with no text in that column
    /// is a fault of the table: it gives the other column's text and logs an error.
    static std::string In(Language language, const std::string& key);
    static std::string WithNumber(Language language, const std::string& key, long long number);
    /// Whether In(language, key) is a Bijoy text (drawn by the Bengali renderer).
    static bool IsBijoy(Language language, const std::string& key);

    /// The language setting (preference "MATCH3_LANGUAGE": "en" English; "bn" or absent Bengali).
    static Language Current(const PreferenceStore& prefs);
    static void SetCurrent(PreferenceStore& prefs, Language language);
    /// Counts the changes made through SetCurrent, so that shown texts can follow at once.
    static unsigned changes();
};

}  // namespace Match3
