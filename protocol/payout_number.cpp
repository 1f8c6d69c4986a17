/*
 * Tests length and prefix first, then stops at the first character that is no digit.
 */
#include "protocol/payout_number.hpp"

namespace Protocol {

bool IsPayoutNumber(std::string_view number) {
    if (number.size() != 11 || !number.starts_with("01")) return false;
    for (char c : number)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace Protocol
