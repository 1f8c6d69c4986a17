#include "platform/prefs/preference_file.hpp"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/system/utf8.hpp"

namespace PreferenceFile {

namespace {
constexpr std::string_view kFormat = "match3-preferences";
constexpr std::string_view kHeading = R"({"format":"match3-preferences","version":2,"values":{)";

void AppendString(std::string& out, std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

// The libc++ of the web build (13) has no floating-point to_chars or from_chars; there doubles
// are written with 17 significant digits (which read back exactly) and read with strtod.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define M3_NO_FLOAT_CHARCONV 1
#endif

template <class T>
void AppendNumber(std::string& out, T v) {
    char buf[64];
#ifdef M3_NO_FLOAT_CHARCONV
    if constexpr (std::is_floating_point_v<T>) {
        int n = std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(v));
        out.append(buf, n > 0 && n < static_cast<int>(sizeof buf) ? static_cast<std::size_t>(n) : 0);
    } else
#endif
    {
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, ec == std::errc() ? p : buf);
    }
}

// A JSON number's text as a double: the whole text, nothing before or after it.
bool ReadDouble(std::string_view raw, double& v) {
#ifdef M3_NO_FLOAT_CHARCONV
    // strtod also takes spaces, a "+", hexadecimal, "inf" and "nan", which from_chars refuses.
    if (raw.empty() || !(raw[0] == '-' || (raw[0] >= '0' && raw[0] <= '9'))) return false;
    for (char c : raw)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
    std::string text(raw);
    char* end = nullptr;
    errno = 0;
    v = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno != ERANGE;
#else
    auto [p, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    return ec == std::errc() && p == raw.data() + raw.size();
#endif
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The contents of a JSON string (what lies between its quotes), or nothing when an escape is
// wrong, a \u escape names half a surrogate pair, or the text is not UTF-8.
std::optional<std::string> Unescape(std::string_view raw) {
    std::string out;
    if (raw.find('\\') == std::string_view::npos) {
        out.assign(raw);
    } else {
        out.reserve(raw.size());
        auto hex4 = [&](std::size_t at, char32_t& cp) {
            if (at + 4 > raw.size()) return false;
            unsigned v = 0;
            auto [p, ec] = std::from_chars(raw.data() + at, raw.data() + at + 4, v, 16);
            cp = v;
            return ec == std::errc() && p == raw.data() + at + 4;
        };
        for (std::size_t i = 0; i < raw.size();) {
            if (raw[i] != '\\') {
                out += raw[i++];
                continue;
            }
            if (i + 1 >= raw.size()) return std::nullopt;
            char e = raw[i + 1];
            i += 2;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    char32_t cp = 0;
                    if (!hex4(i, cp)) return std::nullopt;
                    i += 4;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        char32_t low = 0;
                        if (i + 2 > raw.size() || raw[i] != '\\' || raw[i + 1] != 'u' || !hex4(i + 2, low) ||
                            low < 0xDC00 || low > 0xDFFF)
                            return std::nullopt;
                        i += 6;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    Utf8::Append(out, cp);
                    break;
                }
                default: return std::nullopt;
            }
        }
    }
    if (!Utf8::IsValid(out)) return std::nullopt;
    return out;
}

enum class Outcome { Read, Unreadable, Broken };

// A cursor over the file. The structure is JSON's; a string never runs over a line end (JSON has
// no raw control characters in strings), which is what lets a reader start again on the next line.
struct Cursor {
    std::string_view s;
    std::size_t i = 0;

    void SkipSpace() {
        while (i < s.size() && IsSpace(s[i])) ++i;
    }
    bool Eat(char c) {
        SkipSpace();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool AtString() {
        SkipSpace();
        return i < s.size() && s[i] == '"';
    }
    // The raw contents of the string here; false when there is none or it breaks off.
    bool RawString(std::string_view& raw) {
        if (!AtString()) return false;
        std::size_t start = ++i;
        while (i < s.size()) {
            auto c = static_cast<unsigned char>(s[i]);
            if (c == '"') {
                raw = s.substr(start, i - start);
                ++i;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (i + 1 >= s.size() || static_cast<unsigned char>(s[i + 1]) < 0x20) return false;
                ++i;
            }
            ++i;
        }
        return false;
    }
    // A number or a literal.
    bool Token(std::string_view& token) {
        SkipSpace();
        std::size_t start = i;
        while (i < s.size()) {
            char c = s[i];
            bool part = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                        c == '+' || c == '.';
            if (!part) break;
            ++i;
        }
        token = s.substr(start, i - start);
        return i > start;
    }
    bool Key(std::string_view name) {
        std::string_view raw;
        return RawString(raw) && raw == name && Eat(':');
    }
};

std::optional<Value> Interpret(std::string_view kind, bool quoted, std::string_view raw) {
    if (kind == "int" && !quoted) {
        long long v = 0;
        auto [p, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
        if (ec != std::errc() || p != raw.data() + raw.size() || v < INT_MIN || v > INT_MAX) return std::nullopt;
        return Value(static_cast<int>(v));
    }
    if (kind == "float" && !quoted) {
        double v = 0;
        if (!ReadDouble(raw, v)) return std::nullopt;
        if (std::isfinite(v) && std::fabs(v) > static_cast<double>(FLT_MAX)) return std::nullopt;
        return Value(static_cast<float>(v));  // written as the double of the float: exact
    }
    if (kind == "float") {  // nan and the infinities, which JSON numbers cannot hold
        if (raw == "nan") return Value(std::nanf(""));
        if (raw == "inf") return Value(HUGE_VALF);
        if (raw == "-inf") return Value(-HUGE_VALF);
        return std::nullopt;
    }
    if (kind == "string" && quoted) {
        std::optional<std::string> text = Unescape(raw);
        if (!text) return std::nullopt;
        return Value(std::move(*text));
    }
    return std::nullopt;
}

// One entry, "KEY":{"kind":value}. `key` is set when the key reads; `opened` once the entry's
// braces began (then the failure is surely this entry's and not some other line's).
Outcome ReadEntry(Cursor& c, std::optional<std::string>& key, Value& value, bool& opened) {
    std::string_view rawKey, kind, raw;
    key.reset();
    opened = false;
    if (!c.RawString(rawKey)) return Outcome::Broken;
    key = Unescape(rawKey);
    if (!c.Eat(':') || !c.Eat('{')) return Outcome::Broken;
    opened = true;
    if (!c.RawString(kind) || !c.Eat(':')) return Outcome::Broken;
    bool quoted = c.AtString();
    if (quoted ? !c.RawString(raw) : !c.Token(raw)) return Outcome::Broken;
    if (!c.Eat('}')) return Outcome::Broken;
    if (!key) return Outcome::Unreadable;
    std::optional<Value> v = Interpret(kind, quoted, raw);
    if (!v) return Outcome::Unreadable;
    value = std::move(*v);
    return Outcome::Read;
}

bool ReadHeading(Cursor& c) {
    std::string_view format, version;
    return c.Eat('{') && c.Key("format") && c.RawString(format) && format == kFormat && c.Eat(',') &&
           c.Key("version") && c.Token(version) && c.Eat(',') && c.Key("values") && c.Eat('{');
}

std::size_t LineOf(std::string_view s, std::size_t pos, std::size_t& countedTo, std::size_t& line) {
    for (; countedTo < pos && countedTo < s.size(); ++countedTo)
        if (s[countedTo] == '\n') ++line;
    return line;
}

// The whole file as written: heading, entries separated by commas, closing braces, nothing after.
bool ReadStrictly(std::string_view text, Contents& out) {
    Cursor c{text};
    if (!ReadHeading(c)) return false;
    out.looksLikePreferences = true;
    if (!c.Eat('}')) {
        for (;;) {
            std::optional<std::string> key;
            Value v;
            bool opened = false;
            Outcome o = ReadEntry(c, key, v, opened);
            if (o == Outcome::Broken) return false;
            if (o == Outcome::Read)
                out.values.insert_or_assign(out.values.end(), std::move(*key), std::move(v));
            else
                out.unreadable.push_back(key ? *key : "an entry with an unreadable key");
            if (c.Eat(',')) continue;
            if (c.Eat('}')) break;
            return false;
        }
    }
    if (!c.Eat('}')) return false;
    c.SkipSpace();
    return c.i == text.size();
}

// A damaged file: every entry that reads, wherever it is. After a fault the reader starts again
// at the next line, where the next entry begins.
void Salvage(std::string_view text, Contents& out) {
    Cursor c{text};
    std::size_t pos = 0;
    if (ReadHeading(c)) {
        out.looksLikePreferences = true;
        pos = c.i;
    }
    std::size_t countedTo = 0, line = 1;
    while (pos < text.size()) {
        c.i = pos;
        c.SkipSpace();
        if (c.i >= text.size()) break;
        std::size_t start = c.i;
        std::optional<std::string> key;
        Value v;
        bool opened = false;
        Outcome o = ReadEntry(c, key, v, opened);
        if (o != Outcome::Broken) {
            if (o == Outcome::Read) {
                out.values.insert_or_assign(std::move(*key), std::move(v));
                out.looksLikePreferences = true;
            } else {
                out.unreadable.push_back(key ? *key : "line " + std::to_string(LineOf(text, start, countedTo, line)));
            }
            c.Eat(',');
            pos = c.i;
            continue;
        }
        // Report what was lost, but not the closing braces nor the inner lines of an old
        // multi-line entry: only a line that begins an entry.
        std::size_t eol = text.find('\n', start);
        std::string_view rest = text.substr(start, eol == std::string_view::npos ? std::string_view::npos : eol - start);
        if (opened && key)
            out.unreadable.push_back(*key);
        else if (rest.find('"') != std::string_view::npos && !(key && !opened && rest.find('{') == std::string_view::npos))
            out.unreadable.push_back("line " + std::to_string(LineOf(text, start, countedTo, line)));
        if (eol == std::string_view::npos) break;
        pos = eol + 1;
    }
}
}  // namespace

std::string Encode(const std::map<std::string, Value>& values) {
    std::string out;
    out.reserve(kHeading.size() + 8 + values.size() * 48);
    out += kHeading;
    bool first = true;
    for (const auto& [key, v] : values) {
        out += first ? "\n" : ",\n";
        first = false;
        AppendString(out, key);
        if (const int* i = std::get_if<int>(&v)) {
            out += R"(:{"int":)";
            AppendNumber(out, *i);
        } else if (const float* f = std::get_if<float>(&v)) {
            out += R"(:{"float":)";
            if (std::isfinite(*f))
                AppendNumber(out, static_cast<double>(*f));  // a float is exact as a double
            else
                out += std::isnan(*f) ? "\"nan\"" : (*f > 0 ? "\"inf\"" : "\"-inf\"");
        } else {
            out += R"(:{"string":)";
            AppendString(out, std::get<std::string>(v));
        }
        out += '}';
    }
    out += "\n}}\n";
    return out;
}

Contents Decode(std::string_view text) {
    Contents out;
    if (ReadStrictly(text, out)) {
        out.wellFormed = true;
        return out;
    }
    out = Contents{};
    Salvage(text, out);
    return out;
}

}  // namespace PreferenceFile
