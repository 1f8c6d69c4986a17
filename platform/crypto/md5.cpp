/*
 * Hashes a string's bytes with OpenSSL's MD5 and spells the digest in hexadecimal.
 */
#include "platform/crypto/md5.hpp"

#include <openssl/evp.h>

namespace Crypto {

std::string Md5Hex(const std::string& input) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: 0x3A gives 3, then 10, written "3a".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace Crypto
