#pragma once
// The operator's tools: list pending redemptions, mark one paid, or not eligible (the beans go
// back to the wallet as a ledger entry). Each change is one conditional update of a pending
// row, so that two operators (or two processes) never both settle one redemption.
#include <iosfwd>
#include <string>

#include "server/store.hpp"

namespace Server {
enum class PendingFormat { Table, Json, Csv };
/// Exit status 0 on success, 1 when the store failed or the redemption is not pending.
/// Table: tab-separated for a terminal (invisible characters shown escaped); Json: one array of
/// objects with the stored texts; Csv: RFC 4180 with a header line, and a cell that a spreadsheet
/// would take for a formula (=, +, -, @ first) starts with an apostrophe.
int AdminPending(Store& store, std::ostream& out, std::ostream& err, PendingFormat format = PendingFormat::Table);
int AdminPay(Store& store, const std::string& txid, const std::string& sender, std::ostream& out, std::ostream& err);
int AdminReject(Store& store, const std::string& txid, std::ostream& out, std::ostream& err);
/// `text` for a terminal: control, direction and other invisible characters (and backslash)
/// become \xHH or \u{HHHH}, so that what is shown is what is stored.
std::string Printable(const std::string& text);
}  // namespace Server
