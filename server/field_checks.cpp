/*
 * Judges strings byte by byte and answers without throwing. The direction of the answer differs:
 * true means acceptable from the Valid functions, ParseSequence and PlainText, but means a
 * forbidden character was found from the two HasControl functions.
 */
#include "server/field_checks.hpp"

#include <cctype>

#include "protocol/headers.hpp"

namespace Server {

// On a wrong type `out` keeps its old value.
bool TextField(const BodyFields& body, const char* name, std::string& out) {
    const BodyFields::Field& f = body.Get(name);
    if (f.kind == BodyFields::Kind::Absent) {
        out.clear();
        return true;
    }
    if (f.kind != BodyFields::Kind::Text) return false;
    out = f.text;
    return true;
}

// The limits count bytes, and bytes from 0x80 up pass, so a UTF-8 "é" is allowed and counts as
// two.
bool ValidName(const std::string& s, std::size_t min, std::size_t max) {
    if (s.size() < min || s.size() > max) return false;
    for (unsigned char c : s)
        if (c < 0x21 || c == 0x7F) return false;
    return true;
}

bool HasControlByte(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

bool ValidStream(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool ParseSequence(const std::string& s, long long& out) {
    // Sixteen digits at most keep `v` below 10^16, so it cannot overflow before the range test.
    // Leading zeros are accepted: "007" gives 7.
    if (s.empty() || s.size() > 16) return false;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > Protocol::Header::kMaxCreditSequence) return false;
    out = v;
    return true;
}

bool PlainText(const std::string& s) {
    // Unsigned, because isalnum is undefined for negative values. An empty string passes.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != ' ' && c != '-' && c != '_' && c != '.') return false;
    return true;
}

bool HasControlCharacters(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) return true;  // U+0080..U+009F
        if (c == 0xE2 && i + 2 < s.size()) {
            unsigned char b = static_cast<unsigned char>(s[i + 1]), d = static_cast<unsigned char>(s[i + 2]);
            // These are the last two bytes of a three-byte UTF-8 sequence: U+202E is E2 80 AE and
            // is caught, while the dash U+2014 is E2 80 94 and passes.
            if (b == 0x80 && ((d >= 0x8B && d <= 0x8F) || (d >= 0xAA && d <= 0xAE))) return true;  // U+200B..F, U+202A..E
            if (b == 0x81 && d >= 0xA0 && d <= 0xAF) return true;                                  // U+2060..U+206F
        }
        if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBB &&
            static_cast<unsigned char>(s[i + 2]) == 0xBF)
            return true;  // U+FEFF
    }
    return false;
}

}  // namespace Server
