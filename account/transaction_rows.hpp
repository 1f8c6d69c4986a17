#pragma once
// Filling the rows of the two transaction lists from a list item, by the names of the row
// template's objects, and the date and account forms the cells use.
#include <optional>
#include <string>

#include "account/transaction_records.hpp"
#include "texts/translate.hpp"

class GameObject;

namespace Match3 {

/// The player's list: each direct child of the row is a cell, recognised by its name
/// ("TransactionIdPublic", "RedeemPoint", "Amount", "PaymentAccount", "SenderAccount",
/// "PaymentStatus", "PaymentCompleteDate"); its value goes into the label of its child "Right".
void FillUserTransactionRow(GameObject& row, const TransactionsData& item);
/// The public list: every shown object of the row with an image (the row included) is a
/// candidate cell ("bKash", "Point", "Amount", "Date"); its value goes into the first label on it
/// or below it.
void FillPublicTransactionRow(GameObject& row, const TransactionsData& item);

/// A completion date "yyyy-MM-dd HH:mm:ss" written as "dd.MM.yyyy" (or "dd.MM.yy" with
/// twoDigitYear); nullopt when the text is not such a date.
std::optional<std::string> CompletionDate(const std::string& text, bool twoDigitYear);
/// The public list's account: the first 3 characters, "**", the last 3 ("017**678"); a text
/// shorter than 3 characters shows as "**" only.
std::string MaskedAccount(const std::string& account);
/// The text of the table for a payment status ("paid", "pending", "not_eligible") in `language`;
/// nullopt for any other status.
std::optional<std::string> PaymentStatusText(const std::string& status, Language language);

}  // namespace Match3
