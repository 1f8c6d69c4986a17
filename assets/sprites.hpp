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
/// For a sprite whose rows are each one colour between two ends (the backgrounds' gradient, the
/// rounded boxes of panels and the board): the width of each end in pixels at w x h, 0 where whole
/// rows are one colour; -1 for the other sprites.
int RowEnds(const std::string& name, int w, int h);
/// Columns [x0, x1) of sprite `name` at w x h, the same pixels as DrawSprite's ((x1 - x0) x h).
bool DrawSpriteColumns(const std::string& name, int w, int h, int x0, int x1, std::vector<std::uint32_t>& argb);
}  // namespace Assets
