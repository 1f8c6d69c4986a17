#pragma once
// Device tokens: the 32-digit lowercase MD5 of a letter and a number of the token's range. The
// game makes them once per installation; the service checks them on every request.
#include <string>

namespace Protocol {

/// The MD5 digest (RFC 1321) of the text's bytes as 32 lowercase hexadecimal digits.
std::string Md5Hex(const std::string& text);

/// The token of `letter` and `number`: Md5Hex("Q123") for 'Q' and 123.
std::string DeviceToken(char letter, long long number);

/// Whether `text` has the shape of a token: 32 lowercase hexadecimal digits.
bool LooksLikeToken(const std::string& text);

}  // namespace Protocol
