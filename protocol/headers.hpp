#pragma once
// The request headers of the contract, spelled as the game sends them (HTTP header names are
// matched without regard to case; the service reads them in lower case).
namespace Protocol::Header {

inline constexpr const char* kContentType = "Content-Type";
/// The four device tokens travel in a, c, e and f; b and d carry the game's key pair.
inline constexpr const char* kTokenA = "X-Api-a";
inline constexpr const char* kKeyId = "X-Api-b";
inline constexpr const char* kTokenC = "X-Api-c";
inline constexpr const char* kKeySecret = "X-Api-d";
inline constexpr const char* kTokenE = "X-Api-e";
inline constexpr const char* kTokenF = "X-Api-f";
/// A request that moves beans: the same key on every retry until a definite answer.
inline constexpr const char* kIdempotencyKey = "Idempotency-Key";
/// A credit's place in its installation's sequence: the stream (32 lowercase hex digits, made
/// once per installation) and the number (1, 2, ...), so that a retry of any age counts once.
inline constexpr const char* kCreditStream = "Credit-Stream";
inline constexpr const char* kCreditSequence = "Credit-Sequence";
/// How many seconds the client should wait before it tries again.
inline constexpr const char* kRetryAfter = "Retry-After";

/// The largest credit sequence number (the largest integer a JSON number holds exactly).
inline constexpr long long kMaxCreditSequence = 9007199254740991LL;

}  // namespace Protocol::Header
