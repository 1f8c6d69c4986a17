#pragma once
// An RGBA colour with 8-bit channels, and the parser for HTML colour strings.
#include <cstdint>
#include <optional>
#include <string_view>

struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color White() { return {255, 255, 255, 255}; }
    static constexpr Color Black() { return {0, 0, 0, 255}; }
    static constexpr Color Red() { return {255, 0, 0, 255}; }
    static constexpr Color Rgb(std::uint32_t rgb, std::uint8_t alpha = 255) {
        return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), alpha};
    }
};

/// Parses "#RGB", "#RRGGBB", "#RGBA", "#RRGGBBAA" (hex, either case) and the basic colour names
/// (red, green, blue, white, black, yellow, cyan, magenta, grey/gray, clear). nullopt otherwise.
std::optional<Color> ParseHtmlColor(std::string_view text);
