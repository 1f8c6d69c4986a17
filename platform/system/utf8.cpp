/*
 * Reads and writes UTF-8 through two primitives: Next turns bytes into one code point and moves
 * the index, and Append turns one code point into bytes. Decoding, counting, truncating and
 * repairing are loops over Next. SequenceLength holds the rules for what is well formed, and Next,
 * IsValid and PopBack rely on it.
 */
#include "platform/system/utf8.hpp"

namespace Utf8 {

namespace {
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed sequence at s[i], or 0 if it is not one.
std::size_t SequenceLength(std::string_view s, std::size_t i, char32_t& cp) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    // The smallest value that needs this many bytes; a lower result is an overlong form, as with
    // C0 80, which decodes to 0.
    char32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to s[i + n - 1].
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if (!Continuation(b)) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}
}  // namespace

char32_t Next(std::string_view s, std::size_t& i) {
    char32_t cp = 0;
    std::size_t n = SequenceLength(s, i, cp);
    if (n == 0) {
        // Skipping one byte, not the whole broken sequence, lets a valid character right after a
        // bad lead byte be read, and ensures that loops over Next end.
        ++i;
        return kReplacement;
    }
    i += n;
    return cp;
}

bool IsValid(std::string_view s) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = SequenceLength(s, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Repaired(std::string_view s) {
    if (IsValid(s)) return std::string(s);
    std::string out;
    // A replaced byte grows to three, so the spare eight bytes cover four replacements before the
    // string may reallocate.
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) Append(out, Next(s, i));
    return out;
}

std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out.push_back(Next(s, i));
    return out;
}

void Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Encode(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints) Append(out, cp);
    return out;
}

std::size_t Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) Next(s, i);
    return n;
}

std::string Truncate(std::string_view s, std::size_t maxCharacters) {
    std::size_t i = 0;
    // Stops at whichever limit comes first, with i on a character boundary.
    for (std::size_t n = 0; n < maxCharacters && i < s.size(); ++n) Next(s, i);
    return std::string(s.substr(0, i));
}

void PopBack(std::string& s) {
    if (s.empty()) return;
    // The last character starts at the last lead byte whose sequence reaches the end exactly;
    // anything else at the end is an ill-formed byte of its own.
    std::size_t start = s.size() - 1;
    // Four bytes is the longest sequence. For 61 E2 82 the lead E2 is found at back 2 but needs
    // three bytes, so only 82 is removed.
    for (std::size_t back = 1; back <= 4 && back <= s.size(); ++back) {
        std::size_t i = s.size() - back;
        char32_t cp;
        if (!Continuation(static_cast<unsigned char>(s[i]))) {
            if (SequenceLength(s, i, cp) == back) start = i;
            break;
        }
    }
    s.resize(start);
}

}  // namespace Utf8
