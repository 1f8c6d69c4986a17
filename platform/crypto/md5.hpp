#pragma once
// MD5 (RFC 1321). Not for secrets: the game uses it only to make device tokens.
#include <string>

namespace Crypto {
/// The digest of the text's bytes as 32 lowercase hexadecimal digits.
std::string Md5Hex(const std::string& input);
}  // namespace Crypto
