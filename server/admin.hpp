#pragma once
// The operator's tools: list pending redemptions, mark one paid, or not eligible (the beans go
// back to the wallet as a ledger entry).
#include <iosfwd>
#include <string>

#include "server/store.hpp"

namespace Server {
int AdminPending(Store& store, std::ostream& out);
int AdminPay(Store& store, const std::string& txid, const std::string& sender, std::ostream& out, std::ostream& err);
int AdminReject(Store& store, const std::string& txid, std::ostream& out, std::ostream& err);
}  // namespace Server
