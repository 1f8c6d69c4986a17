/*
 * Carries out one preferences command from the command line: it checks the argument count, the key
 * and any new value first, and only then opens the store. Refusals before that point return 2, a
 * missing key or a failed save returns 1, and success returns 0. A new value travels as a variant
 * whose held type, chosen from the kind word, later picks the matching setter. Results go to
 * `out`, complaints to `err`.
 */
#include "app/prefs_command.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

#include "app/data_dir.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/system/utf8.hpp"

namespace App {

// to_chars without a precision writes the shortest digits that read back as the same float,
// whatever the locale, so 0.1f becomes 0.1 and not 0.100000001.
std::string FloatText(float f) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, p) : std::string("nan");
}

namespace {
const char* KindName(const PreferenceStore::Value& v) {
    if (std::holds_alternative<int>(v)) return "int";
    if (std::holds_alternative<float>(v)) return "float";
    return "string";
}
// "0xff at offset 3": where the text stops being UTF-8.
std::string FirstInvalidByte(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size();) {
        std::size_t at = i;
        char32_t cp = Utf8::Next(text, i);
        // Next moves `i` past one character, so `at` to `i` are the bytes it consumed. A
        // replacement character may be genuine text; it marks a fault only when those bytes are
        // themselves invalid.
        if (cp == Utf8::kReplacement && !Utf8::IsValid(text.substr(at, i - at))) {
            auto b = static_cast<unsigned char>(text[at]);
            return std::string("0x") + kHex[b >> 4] + kHex[b & 0xF] + " at offset " + std::to_string(at);
        }
    }
    return "unknown";
}
std::string ValueText(const PreferenceStore::Value& v) {
    if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) return FloatText(*f);
    return std::get<std::string>(v);
}
}  // namespace

int RunPrefsCommand(const std::string& dataDir, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
    auto usage = [&] {
        err << "usage: match3 prefs list | get KEY | set KEY int|float|string VALUE | delete KEY [--data-dir DIR]\n";
        return 2;
    };
    if (args.empty()) return usage();
    const std::string& verb = args[0];
    // Counts include the verb itself: `get KEY` needs 2, `set KEY int 5` needs 4. An unknown verb
    // gets 0 and falls into the usage message.
    std::size_t need = verb == "list" ? 1 : verb == "get" || verb == "delete" ? 2 : verb == "set" ? 4 : 0;
    if (need == 0 || args.size() != need) return usage();

    // Validate a new value before touching the store. The store holds UTF-8 text only.
    if (verb != "list" && !Utf8::IsValid(args[1])) {
        err << "match3 prefs: the key is not valid UTF-8 text (byte " << FirstInvalidByte(args[1])
            << "); keys are text\n";
        return 2;
    }
    PreferenceStore::Value newValue;
    if (verb == "set") {
        const std::string& kind = args[2];
        const std::string& text = args[3];
        if (kind == "int") {
            int v = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // The whole text must be used: `12x` parses as 12 but stops at the x, and 3000000000
            // fails as out of range for an int.
            if (ec != std::errc() || p != text.data() + text.size()) {
                err << "match3 prefs: '" << text << "' is not a 32-bit whole number\n";
                return 2;
            }
            newValue = v;
        } else if (kind == "float") {
            float v = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // from_chars accepts `inf` and `nan`, so finiteness needs its own test.
            if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) {
                err << "match3 prefs: '" << text << "' is not a finite number\n";
                return 2;
            }
            newValue = v;
        } else if (kind == "string") {
            if (!Utf8::IsValid(text)) {
                err << "match3 prefs: the value is not valid UTF-8 text (byte " << FirstInvalidByte(text)
                    << "); nothing was changed\n";
                return 2;
            }
            newValue = text;
        } else {
            err << "match3 prefs: the kind must be int, float or string (got '" << kind << "')\n";
            return 2;
        }
    }

    PreferenceStore store(PrefsFile(DataDir(dataDir)));
    if (verb == "list") {
        for (const auto& [key, v] : store.values()) out << key << '\t' << KindName(v) << '\t' << ValueText(v) << '\n';
        return 0;
    }
    const std::string& key = args[1];
    if (verb == "get") {
        auto it = store.values().find(key);
        if (it == store.values().end()) {
            err << "match3 prefs: " << key << " is not set\n";
            return 1;
        }
        out << ValueText(it->second) << '\n';
        return 0;
    }
    if (verb == "delete") {
        store.DeleteKey(key);
    } else if (const int* i = std::get_if<int>(&newValue)) {
        store.SetInt(key, *i);
    } else if (const float* f = std::get_if<float>(&newValue)) {
        store.SetFloat(key, *f);
    } else {
        store.SetString(key, std::get<std::string>(newValue));
    }
    // list and get have returned by now, so only set and delete reach the save.
    return store.Save() ? 0 : 1;
}

}  // namespace App
