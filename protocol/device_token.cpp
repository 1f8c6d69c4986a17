/*
 * Builds a token by hashing a letter followed directly by the number's decimal digits, and checks
 * a token's shape without hashing.
 */
#include "protocol/device_token.hpp"

#include <string>

namespace Protocol {

std::string DeviceToken(char letter, long long number) { return Md5Hex(std::string(1, letter) + std::to_string(number)); }

bool LooksLikeToken(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace Protocol
