#pragma once
// The forms of the values a request carries, checked before anything reaches the ledger.
#include <string>

#include "server/body_fields.hpp"

namespace Server {

/// A text field: absent reads as "", another JSON type is false.
bool TextField(const BodyFields& body, const char* name, std::string& out);
/// `min` to `max` printable characters, without spaces or control characters (a user name).
bool ValidName(const std::string& s, std::size_t min, std::size_t max);
/// A C0 control character or DEL: refused in every text field before it reaches a store, since
/// the two stores would not keep it alike (PostgreSQL cuts a text at a NUL, SQLite keeps it).
bool HasControlByte(const std::string& s);
/// A Credit-Stream: 32 lowercase hexadecimal digits.
bool ValidStream(const std::string& s);
/// A Credit-Sequence: decimal digits only, from 1 to the largest integer a JSON number holds.
bool ParseSequence(const std::string& s, long long& out);
/// A payment method is a word such as "bkash" (letters, digits, space, '-', '_', '.'): it is
/// shown in every player's public list.
bool PlainText(const std::string& s);
/// Control characters (C0, DEL, C1) and the Unicode direction and invisible format characters,
/// which could make an operator's screen show another number than the one stored.
bool HasControlCharacters(const std::string& s);

}  // namespace Server
