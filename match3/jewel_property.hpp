#pragma once
// JewelProperty: the record on every jewel: colour, base score and the cell it occupies.
// Colours are compared as exact strings; each colour string is also given a small id, so that the
// board can compare colours without comparing strings.
#include <cstdint>
#include <string>

#include "platform/engine/component.hpp"

class JewelProperty : public Component {
public:
    int scoreValue = 7;

    const std::string& color() const { return color_; }
    /// Changes the colour; the board the jewel lies on is told, so its colour cache stays true.
    void SetColor(const std::string& color);
    std::uint16_t colorId() const { return colorId_; }

    int row() const { return row_; }
    void setRow(int r) { row_ = r; }
    int column() const { return column_; }
    void setColumn(int c) { column_ = c; }

    /// The id of a colour string (the same string always gets the same id, ids start at 1).
    static std::uint16_t InternColor(const std::string& color);
    /// The id of a colour string that has been interned, or kUnknownColor.
    static std::uint16_t FindColor(const std::string& color);
    static constexpr std::uint16_t kUnknownColor = 0xFFFF;

private:
    std::string color_ = "blue";
    std::uint16_t colorId_ = InternColor("blue");
    int row_ = 0;
    int column_ = 0;
};
