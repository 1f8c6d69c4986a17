/*
 * Wraps libsodium for password hashes, random hex and comparing secrets. A hash string carries its
 * own salt and costs, so VerifyPassword needs no settings and existing hashes still verify after
 * kOps or kMem change.
 */
#include "server/passwords.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace Server {

namespace {
// argon2id with t = 2 and m = 19 MiB, p = 1 (libsodium's argon2id uses one lane).
constexpr unsigned long long kOps = 2;
constexpr std::size_t kMem = 19u * 1024u * 1024u;
}  // namespace

// sodium_init returns 1 when it was already initialised, which is no failure.
bool InitCrypto() { return sodium_init() >= 0; }

std::string HashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), kOps, kMem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

const std::string& DecoyHash() {
    // The first call pays for a full hash; later ones reuse it.
    static const std::string decoy = HashPassword(RandomHex(16));
    return decoy;
}

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> b(bytes);
    randombytes_buf(b.data(), b.size());
    // Two digits per byte plus the terminator sodium_bin2hex writes: 16 bytes need 33, and
    // pop_back leaves 32.
    std::string out(bytes * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), b.data(), b.size());
    out.pop_back();
    return out;
}

bool SameSecret(const std::string& a, const std::string& b) {
    // sodium_memcmp reads a.size() bytes from both, so the sizes must match first.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace Server
