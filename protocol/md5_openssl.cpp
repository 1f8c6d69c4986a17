// Md5Hex through OpenSSL's EVP, where OpenSSL is at hand (the desktop and the service). The
// browser build links md5_portable.cpp instead.
#include <openssl/evp.h>

#include "protocol/device_token.hpp"

namespace Protocol {

std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace Protocol
