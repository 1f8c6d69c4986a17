#pragma once
// Small UTF-8 helpers.
#include <cstddef>
#include <string>

namespace Utf8 {
/// Characters (code points) in a UTF-8 text.
inline std::size_t Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace Utf8
