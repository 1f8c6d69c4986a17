/*
 * Hides the middle of a number; the length check keeps size() - 6 from wrapping.
 */
#include "server/masking.hpp"

namespace Server {

std::string MaskAccount(const std::string& account) {
    if (account.size() <= 6) return std::string(account.size(), '*');
    return account.substr(0, 3) + std::string(account.size() - 6, '*') + account.substr(account.size() - 3);
}

}  // namespace Server
