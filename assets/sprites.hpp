#pragma once
// The game's pictures, drawn in code (no image files): jewels (each colour with its own shape, so
// that colours can be told apart without seeing them), cells, panels, buttons, fields, check boxes,
// the on/off switch, the spinner, the burst of a cleared jewel, the ring and arrow of the hint and
// the backgrounds.
#include <cstdint>
#include <string>
#include <vector>

namespace Assets {
/// Draws sprite `name` at w x h pixels into `argb` (0xAARRGGBB, rows top first). Pictures meant
/// to be tinted by their widget's colour are drawn in white and greys. False for an unknown name.
bool DrawSprite(const std::string& name, int w, int h, std::vector<std::uint32_t>& argb);
/// Whether every row of sprite `name` is one colour, at any width (the backgrounds' gradient).
bool RowsOfOneColour(const std::string& name);
}  // namespace Assets
