#pragma once
// How the game reads an answer of the service about a balance (a credit, a redemption, a balance
// read): done, refused, or unknown. A success whose account data cannot be stored (no balance, a
// negative one, serveAds out of range, another user's) is not taken as done: it is unknown, and
// a request that moves beans keeps its key for the retry.
#include <string>

#include "platform/http/http_client.hpp"
#include "protocol/error_codes.hpp"
#include "protocol/records.hpp"

namespace Match3 {

struct ServiceAnswer {
    Protocol::Outcome outcome = Protocol::Outcome::Unknown;
    Protocol::LoginResponse login;  // as read; meaningful when the body could be read
};

/// `http` read as an answer about `username`'s balance.
ServiceAnswer ReadBalanceAnswer(const HttpAnswer& http, const std::string& username);

/// The text key that tells the player why the service refused a credit or a redemption with
/// `errorCode`; "error_unknown" for a code the game has no text of its own for.
const char* RefusalTextKey(int errorCode);

}  // namespace Match3
