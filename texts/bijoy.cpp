#include "texts/bijoy.hpp"

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "platform/system/utf8.hpp"

namespace Texts {

extern const char* const kBijoyMapTsv;

namespace {

enum class Kind { Char, Sequence, VowelSign, Prebase, VowelPart, Reph, Hasanta, HalfForm, Phala, Conjunct,
                  Ligature, Punct, Context, Preclean };

struct Rule {
    std::u32string to;
    Kind kind;
};

constexpr char32_t kHasanta = 0x09CD, kNukta = 0x09BC, kZwj = 0x200D, kZwnj = 0x200C;
constexpr char32_t kReph = 0xE000;  // stands for র্ from © until it is placed
constexpr char32_t kE = 0x09C7, kAa = 0x09BE, kAuMark = 0x09D7;

Kind KindOf(const std::string& k) {
    static const std::map<std::string, Kind> kinds = {
        {"char", Kind::Char},         {"sequence", Kind::Sequence},        {"vowel-sign", Kind::VowelSign},
        {"vowel-sign-prebase", Kind::Prebase}, {"vowel-sign-part", Kind::VowelPart}, {"reph", Kind::Reph},
        {"hasanta", Kind::Hasanta},   {"half-form", Kind::HalfForm},       {"phala", Kind::Phala},
        {"conjunct", Kind::Conjunct}, {"ligature-with-vowel", Kind::Ligature}, {"punct", Kind::Punct},
        {"context", Kind::Context},   {"preclean", Kind::Preclean}};
    auto it = kinds.find(k);
    return it == kinds.end() ? Kind::Char : it->second;
}

struct Table {
    std::map<std::u32string, Rule> rules;
    std::vector<std::pair<std::u32string, std::u32string>> preclean;
    std::size_t longest = 1;
};

const Table& Rules() {
    static const Table table = [] {
        Table t;
        std::istringstream in(kBijoyMapTsv);
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> cols;
            std::stringstream ls(line);
            for (std::string col; std::getline(ls, col, '\t');) cols.push_back(col);
            if (cols.size() < 3 || cols[0].empty()) continue;
            std::u32string from = Utf8::Decode(cols[0]), to = Utf8::Decode(cols[1]);
            Kind kind = KindOf(cols[2]);
            if (kind == Kind::Preclean) {
                t.preclean.emplace_back(from, to);
                continue;
            }
            t.rules[from] = {to, kind};
            t.longest = std::max(t.longest, from.size());
        }
        return t;
    }();
    return table;
}

bool IsConsonant(char32_t c) { return (c >= 0x0995 && c <= 0x09B9) || (c >= 0x09DC && c <= 0x09DF) || c == 0x09CE; }
bool IsVowelSign(char32_t c) { return (c >= 0x09BE && c <= 0x09CC && c != kHasanta) || c == kAuMark; }
bool IsSign(char32_t c) { return c == 0x0981 || c == 0x0982 || c == 0x0983; }  // ঁ ং ঃ

struct Unit {
    char32_t cp;
    bool prebase;  // a vowel sign typed before its cluster
};

// Steps 2 and 3: longest-match tokens, concatenated, with doubled hasanta collapsed.
std::vector<Unit> Tokenise(const std::u32string& text) {
    const Table& t = Rules();
    std::vector<Unit> out;
    Kind previous = Kind::Char;
    for (std::size_t i = 0; i < text.size();) {
        const Rule* rule = nullptr;
        std::size_t length = 0;
        for (std::size_t n = std::min(t.longest, text.size() - i); n >= 1 && !rule; --n) {
            auto it = t.rules.find(text.substr(i, n));
            if (it != t.rules.end()) {
                rule = &it->second;
                length = n;
            }
        }
        if (!rule) {  // spaces, ASCII punctuation and anything else pass through
            out.push_back({text[i], false});
            previous = Kind::Char;
            ++i;
            continue;
        }
        std::u32string to = rule->to;
        if (rule->kind == Kind::Context && previous != Kind::HalfForm)
            to = text[i] == 0x00CD ? std::u32string{0x09A4, kHasanta, 0x09AE} : std::u32string{text[i]};
        if (rule->kind == Kind::Reph) to = std::u32string{kReph};
        for (char32_t cp : to) {
            if (cp == kHasanta && !out.empty() && out.back().cp == kHasanta) continue;
            out.push_back({cp, rule->kind == Kind::Prebase});
        }
        previous = rule->kind;
        i += length;
    }
    return out;
}

// The end (exclusive) of the consonant cluster that starts at i, or i when none starts there:
// a consonant with an optional nukta, then any number of [ZWJ/ZWNJ] hasanta [ZWJ] consonant [nukta].
std::size_t ClusterEnd(const std::vector<Unit>& u, std::size_t i) {
    auto consonant = [&](std::size_t k) { return k < u.size() && IsConsonant(u[k].cp); };
    if (!consonant(i)) return i;
    std::size_t j = i + 1;
    if (j < u.size() && u[j].cp == kNukta) ++j;
    for (;;) {
        std::size_t k = j;
        if (k < u.size() && (u[k].cp == kZwj || u[k].cp == kZwnj)) ++k;
        if (k >= u.size() || u[k].cp != kHasanta) break;
        ++k;
        if (k < u.size() && u[k].cp == kZwj) ++k;
        if (!consonant(k)) break;
        ++k;
        if (k < u.size() && u[k].cp == kNukta) ++k;
        j = k;
    }
    return j;
}

// Step 4: pre-base vowel signs go after their cluster; ে + া and ে + ৗ become ো and ৌ.
void PlacePrebase(std::vector<Unit>& u) {
    for (std::size_t i = 0; i < u.size(); ++i) {
        if (!u[i].prebase) continue;
        u[i].prebase = false;
        std::size_t end = ClusterEnd(u, i + 1);
        if (end == i + 1) continue;  // no cluster follows: leave the sign where it is
        Unit kar = u[i];
        u.erase(u.begin() + static_cast<std::ptrdiff_t>(i));
        std::size_t at = end - 1;  // the cluster moved one place left
        // A reph typed after the cluster belongs before the kar's new place.
        u.insert(u.begin() + static_cast<std::ptrdiff_t>(at), kar);
        if (kar.cp == kE && at + 1 < u.size() && (u[at + 1].cp == kAa || u[at + 1].cp == kAuMark)) {
            u[at].cp = u[at + 1].cp == kAa ? 0x09CB : 0x09CC;
            u.erase(u.begin() + static_cast<std::ptrdiff_t>(at + 1));
        }
        i = at;
    }
}

// Step 5: the reph goes before the cluster it follows (past any vowel signs typed before it).
void PlaceReph(std::vector<Unit>& u) {
    for (std::size_t r = 0; r < u.size(); ++r) {
        if (u[r].cp != kReph) continue;
        std::ptrdiff_t p = static_cast<std::ptrdiff_t>(r) - 1;
        while (p >= 0 && (IsVowelSign(u[static_cast<std::size_t>(p)].cp) || IsSign(u[static_cast<std::size_t>(p)].cp))) --p;
        auto at = [&](std::ptrdiff_t k) { return k >= 0 ? u[static_cast<std::size_t>(k)].cp : char32_t{0}; };
        if (at(p) == kNukta) --p;
        std::vector<Unit> reph = {{0x09B0, false}, {kHasanta, false}};
        u.erase(u.begin() + static_cast<std::ptrdiff_t>(r));
        if (p < 0 || !IsConsonant(at(p))) {  // nothing to carry it: keep it in place
            u.insert(u.begin() + static_cast<std::ptrdiff_t>(r), reph.begin(), reph.end());
            ++r;
            continue;
        }
        std::ptrdiff_t start = p;
        for (;;) {
            std::ptrdiff_t k = start - 1;
            if (at(k) == kZwj) --k;
            if (at(k) != kHasanta) break;
            --k;
            if (at(k) == kZwj || at(k) == kZwnj) --k;
            if (at(k) == kNukta) --k;
            if (!IsConsonant(at(k))) break;
            start = k;
        }
        u.insert(u.begin() + start, reph.begin(), reph.end());
        ++r;
    }
}

// Step 6: a vowel sign typed before a phala goes after it; ঁ goes after a following vowel sign;
// অ + া is আ. Then ে + া and ে + ৗ are composed (step 7).
void FixUps(std::vector<Unit>& u) {
    for (std::size_t i = 0; i + 2 < u.size(); ++i) {
        if ((IsVowelSign(u[i].cp) || u[i].cp == 0x0981) && u[i + 1].cp == kHasanta && IsConsonant(u[i + 2].cp)) {
            std::size_t after = i + 3;
            if (after < u.size() && u[after].cp == kNukta) ++after;
            std::rotate(u.begin() + static_cast<std::ptrdiff_t>(i), u.begin() + static_cast<std::ptrdiff_t>(i + 1),
                        u.begin() + static_cast<std::ptrdiff_t>(after));
        }
    }
    for (std::size_t i = 0; i + 1 < u.size(); ++i)
        if (u[i].cp == 0x0981 && IsVowelSign(u[i + 1].cp)) std::swap(u[i], u[i + 1]);
    for (std::size_t i = 0; i + 1 < u.size(); ++i) {
        char32_t a = u[i].cp, b = u[i + 1].cp;
        char32_t composed = a == 0x0985 && b == kAa ? 0x0986 : a == kE && b == kAa ? 0x09CB : a == kE && b == kAuMark ? 0x09CC : 0;
        if (composed) {
            u[i].cp = composed;
            u.erase(u.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
    }
}

std::u32string Convert(std::u32string text) {
    for (const auto& [from, to] : Rules().preclean)
        for (std::size_t at; (at = text.find(from)) != std::u32string::npos;) text.replace(at, from.size(), to);
    std::vector<Unit> u = Tokenise(text);
    PlacePrebase(u);
    PlaceReph(u);
    FixUps(u);
    std::u32string out;
    for (const Unit& x : u) out.push_back(x.cp);
    return out;
}

bool IsPlaceholderChar(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

std::string BijoyToUnicode(const std::string& bijoy) {
    // Placeholders (capitals and digits joined by underscores, as INT_NUMBER) are cut out first
    // and put back unchanged: Bijoy uses every Latin letter for a Bengali one.
    std::u32string text = Utf8::Decode(bijoy), out, pending;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = i;
        bool underscore = false;
        while (j < text.size() && IsPlaceholderChar(text[j])) underscore |= text[j++] == '_';
        bool startsWell = j > i && text[i] >= 'A' && text[i] <= 'Z';
        bool wordStart = i == 0 || !IsPlaceholderChar(text[i - 1]);
        if (underscore && startsWell && wordStart && text[j - 1] != '_') {
            out += Convert(pending);
            pending.clear();
            out.append(text, i, j - i);
            i = j;
            continue;
        }
        pending.push_back(text[i++]);
    }
    out += Convert(pending);
    return Utf8::Encode(out);
}

}  // namespace Texts
