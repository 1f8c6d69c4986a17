#pragma once
// How numbers are shown in the public list.
#include <string>

namespace Server {

/// Masks a payout number for the public list: first three characters, stars, last three, of the
/// same length ("01712345678" -> "017*****678"); six characters or fewer are all stars.
std::string MaskAccount(const std::string& account);

}  // namespace Server
