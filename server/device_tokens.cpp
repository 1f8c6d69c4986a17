#include "server/device_tokens.hpp"

#include <openssl/evp.h>

namespace Server {

std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

DeviceTokens::DeviceTokens(const Settings& settings) {
    // Tokens b and d travel nowhere (their header places carry the key pair); they are not checked.
    for (int i : {0, 2, 4, 5}) {
        const TokenRange& r = settings.tokens[static_cast<std::size_t>(i)];
        auto& set = allowed_[static_cast<std::size_t>(i)];
        set.reserve(static_cast<std::size_t>(r.max > r.min ? r.max - r.min : 0));
        for (long long n = r.min; n < r.max; ++n) set.insert(Md5Hex(std::string(1, r.letter) + std::to_string(n)));
    }
}

bool DeviceTokens::Valid(int index, const std::string& header) const {
    if (header.size() != 32) return false;
    for (char c : header)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return allowed_[static_cast<std::size_t>(index)].count(header) > 0;
}

}  // namespace Server
