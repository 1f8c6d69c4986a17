/*
 * Turns a colour string into a Color by two routes: text starting with # is read as hex digits,
 * and other text is lowercased and looked up in a small table. Hex text that fails does not fall
 * back to the names.
 */
#include "platform/ui/color.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        std::string_view hex = text.substr(1);
        std::array<int, 8> d{};
        for (std::size_t i = 0; i < hex.size(); ++i) {
            // The bound is tested first, so a ninth digit is refused before it could write past
            // the array.
            if (i >= d.size() || (d[i] = HexDigit(hex[i])) < 0) return std::nullopt;
        }
        // Multiplying by 17 repeats the digit: a is 10, giving 170, which is aa.
        auto one = [&](int i) { return static_cast<std::uint8_t>(d[i] * 17); };
        auto two = [&](int i) { return static_cast<std::uint8_t>(d[i] * 16 + d[i + 1]); };
        switch (hex.size()) {
            case 3: return Color{one(0), one(1), one(2), 255};
            case 4: return Color{one(0), one(1), one(2), one(3)};
            case 6: return Color{two(0), two(2), two(4), 255};
            case 8: return Color{two(0), two(2), two(4), two(6)};
            // Catches lengths with no channel layout, such as a lone # or five digits.
            default: return std::nullopt;
        }
    }
    std::string name(text);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    struct Named { const char* name; Color color; };
    static const Named kNames[] = {
        {"red", {255, 0, 0, 255}},     {"green", {0, 255, 0, 255}},   {"blue", {0, 0, 255, 255}},
        {"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 255}},   {"yellow", {255, 235, 4, 255}},
        {"cyan", {0, 255, 255, 255}},  {"magenta", {255, 0, 255, 255}}, {"grey", {128, 128, 128, 255}},
        {"gray", {128, 128, 128, 255}}, {"clear", {0, 0, 0, 0}},
    };
    for (const auto& n : kNames)
        if (name == n.name) return n.color;
    return std::nullopt;
}
