// Our MD5 (protocol/md5_portable.cpp) against RFC 1321's own vectors and against OpenSSL on
// inputs around the block edges, where padding goes wrong. Built as a program of its own, the one
// that links OpenSSL's digest.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "protocol/device_token.hpp"

namespace {

std::string OpenSslMd5(const std::string& input) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr);
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += "0123456789abcdef"[digest[i] >> 4];
        out += "0123456789abcdef"[digest[i] & 15];
    }
    return out;
}

TEST(Md5Portable, RfcVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : vectors) EXPECT_EQ(Protocol::Md5Hex(input), digest) << input;
}

TEST(Md5Portable, SameAsOpenSslAroundBlockEdges) {
    for (std::size_t size : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u}) {
        std::string input;
        for (std::size_t i = 0; i < size; ++i) input += static_cast<char>((i * 131 + 7) & 0xff);  // every byte value
        EXPECT_EQ(Protocol::Md5Hex(input), OpenSslMd5(input)) << size << " bytes";
    }
    EXPECT_EQ(Protocol::Md5Hex("Q123"), OpenSslMd5("Q123"));  // the shape of a device token
}

}  // namespace
