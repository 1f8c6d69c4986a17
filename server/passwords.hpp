#pragma once
// Password hashes (argon2id through libsodium) and random identifiers from the OS generator.
#include <string>

namespace Server {
/// Initialises libsodium; call once at start-up. False if it cannot start.
bool InitCrypto();
std::string HashPassword(const std::string& password);
bool VerifyPassword(const std::string& hash, const std::string& password);
/// A hash of a random password, for spending the same time on logins of unknown users.
const std::string& DecoyHash();
/// `bytes` random bytes as lowercase hex.
std::string RandomHex(std::size_t bytes);
/// Constant-time equality of two strings (the lengths are not secret).
bool SameSecret(const std::string& a, const std::string& b);
}  // namespace Server
