#pragma once
// The text of a preference file: a JSON object {"format":"match3-preferences","version":2,
// "values":{...}} with one entry a line ("KEY":{"int":3}, {"float":0.5} or {"string":"x"}), so a
// damaged byte costs the line it is on and nothing else. Writing is linear in the number of
// entries; reading is linear too and never gives up on the first fault: every entry that still
// reads is returned, with what could not be read named. Files of version 1 (the same entries
// spread over several lines) read the same way.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace PreferenceFile {

using Value = std::variant<int, float, std::string>;

/// The file text of `values`. Keys and strings must be valid UTF-8 (the store makes them so).
std::string Encode(const std::map<std::string, Value>& values);

struct Contents {
    std::map<std::string, Value> values;  // every entry that reads
    std::vector<std::string> unreadable;  // a key, or "line N" where not even the key reads
    bool wellFormed = false;              // the whole file reads as a preference file
    bool looksLikePreferences = false;    // the file's heading, or at least one entry, reads
};

/// Reads a file's text. Never throws.
Contents Decode(std::string_view text);

}  // namespace PreferenceFile
