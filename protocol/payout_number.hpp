#pragma once
// The form of a payout (bKash) number that the service pays redemptions to. The number is sent
// and stored as the player typed it; this says at once whether a redemption to it can succeed.
#include <string_view>

namespace Protocol {

/// True for exactly 11 ASCII digits beginning with "01"; anything else the service refuses at
/// redemption (error 4031).
bool IsPayoutNumber(std::string_view number);

}  // namespace Protocol
