#pragma once
// Pictures of the prototype scenes, drawn in code: a shaded ball, wood, and a landscape strip whose
// left and right edges meet, so that two copies side by side make an endless background.
#include <cstdint>
#include <string>
#include <vector>

namespace Assets {
/// As DrawSprite, for "ball", "wood" and "landscape"; false for any other name.
bool DrawPrototypeSprite(const std::string& name, int w, int h, std::vector<std::uint32_t>& argb);
}  // namespace Assets
