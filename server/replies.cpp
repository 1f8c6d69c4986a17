/*
 * Builds the JSON bodies of errors, accounts and redemption lists by appending to one string. The
 * small helpers write one member each, name and value, while the commas and braces between members
 * are up to their callers. ListMembers makes a fragment without outer braces, which ListReply
 * completes with the common success opening and a closing brace.
 */
#include "server/replies.hpp"

#include <nlohmann/json.hpp>

#include "server/masking.hpp"

namespace Server {

namespace {

using Json = nlohmann::json;

// Printable ASCII without a quote or a backslash is written as it is, as the JSON library would;
// anything else goes through the library, for the same escapes and replacement characters.
bool NeedsEscaping(const std::string& value) {
    for (unsigned char c : value)
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') return true;
    return false;
}

// The name is written unescaped, so it must be plain text; only the value is checked.
void Text(std::string& out, const char* name, const std::string& value) {
    out += '"';
    out += name;
    out += "\":";
    if (NeedsEscaping(value)) {
        // The dump brings its own quotes. Valid UTF-8 stays as it is, and invalid bytes become
        // replacement characters instead of an exception.
        out += Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += value;
    out += '"';
}

// The number as the JSON library writes it (5000.0, 1266.05), so answers keep their bytes.
void Number(std::string& out, const char* name, double value) {
    out += '"';
    out += name;
    out += "\":";
    // A NaN or an infinity comes out as null, since JSON has no such numbers.
    out += Json(value).dump();
}

void Integer(std::string& out, const char* name, long long value) {
    out += '"';
    out += name;
    out += "\":";
    out += std::to_string(value);
}

// Ends in a comma inside an open object: at least one member and a closing brace must follow.
const char* const kSuccess = R"({"status":"success","errorCode":0,"message":"",)";

bool HasDigit(const std::string& s) {
    for (char c : s)
        if (c >= '0' && c <= '9') return true;
    return false;
}

// Drops the other characters instead of replacing them: "Pay (new)" becomes "Pay new". The
// unsigned char matters, as isalnum is undefined for negative values.
std::string PlainOnly(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.') out += static_cast<char>(c);
    return out;
}

}  // namespace

Reply ErrorReply(int http, int code, const std::string& message) {
    std::string body = R"({"status":"error","errorCode":)" + std::to_string(code) + ",";
    Text(body, "message", message);
    body += '}';
    return {http, code, std::move(body)};
}

Reply LoginReply(const Account& a) {
    std::string body;
    body.reserve(320);
    body += kSuccess;
    body += "\"data\":{";
    Text(body, "id", a.id);
    body += ',';
    Text(body, "accountNumber", a.accountNumber);
    body += ',';
    Text(body, "username", a.username);
    body += ",\"password\":\"\",";  // never sent back
    Text(body, "email", a.email);
    body += ',';
    Text(body, "paymentMethod", a.paymentMethod);
    body += ',';
    Text(body, "paymentAccount", a.paymentAccount);
    body += ',';
    // Stored hundredths become beans: 126605 is written as 1266.05.
    Number(body, "point", static_cast<double>(a.balance) / 100.0);
    body += ',';
    Integer(body, "serveAds", a.serveAds);
    // Tests whether the value is set, not whether it is zero, so a sequence of 0 is still written.
    if (a.creditSequence) {
        body += ',';
        Integer(body, "creditSequence", *a.creditSequence);
    }
    // Closes data, then the object kSuccess opened.
    body += "}}";
    return {200, 0, std::move(body)};
}

std::string ListMembers(const std::vector<Redemption>& rows, bool forPublic) {
    std::string out;
    // A rough size to spare regrowth, not a limit.
    out.reserve(64 + rows.size() * 300);
    Integer(out, "entries", static_cast<long long>(rows.size()));
    out += ",\"data\":[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Redemption& r = rows[i];
        // The comma goes before each row but the first, so no rows give "entries":0,"data":[].
        if (i) out += ',';
        out += '{';
        Text(out, "transaction_id_public", r.publicId);
        out += ',';
        Number(out, "redeem_point", static_cast<double>(r.points) / 100.0);
        out += ',';
        // Unlike the points, the amount is not in hundredths and is written undivided.
        Number(out, "amount", r.amount);
        out += ',';
        Text(out, "currency", r.currency);
        out += ',';
        Text(out, "payment_method", forPublic ? PlainOnly(r.paymentMethod) : r.paymentMethod);
        out += ',';
        Text(out, "payment_account", forPublic ? MaskAccount(r.paymentAccount) : r.paymentAccount);
        out += ',';
        Text(out, "payment_status", r.status);
        out += ',';
        // The operator's paying number is as private as the player's; a bank's name is not.
        Text(out, "sender_account", forPublic && HasDigit(r.sender) ? MaskAccount(r.sender) : r.sender);
        out += ',';
        Text(out, "payment_complete_date", r.completedAt);
        out += ",\"info\":\"\"}";
    }
    out += ']';
    return out;
}

// The members must be the non-empty fragment of ListMembers, which starts without a comma because
// kSuccess ends with one.
Reply ListReply(const std::string& members) { return {200, 0, kSuccess + members + "}"}; }

}  // namespace Server
