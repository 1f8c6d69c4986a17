#pragma once
// Turns Bengali text in the Bijoy encoding (a legacy font encoding in which Latin code points
// stand for Bengali glyphs, typed in visual order) into Unicode Bengali in logical order, for
// drawing with a Unicode font. Placeholders such as INT_NUMBER are kept as they are.
#include <string>

namespace Texts {
/// UTF-8 in, UTF-8 out (NFC; nukta letters stay as base letter + U+09BC).
std::string BijoyToUnicode(const std::string& bijoy);
}  // namespace Texts
