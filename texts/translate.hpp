#pragma once
// Match3::Translate: the text table of the account screens and messages, from a text key to the
// text shown. Built before its first use and never changed.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Match3 {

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
};

}  // namespace Match3
