/*
 * Lists pending redemptions and settles them, each command as one callback run by the store. A
 * callback returns the text to show or throws a Refusal, and Report turns the store's result into
 * output and an exit status. Pay and reject both start with an update that matches only a pending
 * row, and raise list_version once it has succeeded. The listing passes stored texts through an
 * escape that suits its format: Printable for the table, CsvCell for CSV, the JSON library for
 * JSON.
 */
#include "server/admin.hpp"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "protocol/error_codes.hpp"
#include "server/clock.hpp"

namespace Server {

namespace {
std::string Hex(unsigned long v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*lX", digits, v);
    return buf;
}

// The code point of the UTF-8 sequence at `i` and its length; 0 bytes for a bad sequence.
std::pair<unsigned long, std::size_t> Decode(const std::string& s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xE2 means 3 bytes. A continuation byte (0x80 to 0xBF)
    // cannot start a sequence and gives 0.
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > s.size() || c >= 0xF8) return {c, 0};
    // The mask keeps the lead byte's payload bits. For E2 80 8B, n is 3 and the mask 0x0F, leaving
    // 2; the two following bytes add six bits each, giving 0x80 and then 0x200B.
    unsigned long cp = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        unsigned char b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return {c, 0};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, n};
}

// Covers the C1 controls, the soft hyphen, zero-width and direction marks, line and paragraph
// separators, the byte order mark and the annotation marks. ASCII controls never get here:
// Printable escapes them first.
bool Invisible(unsigned long cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB);
}

Reply Message(int http, const std::string& text) { return {http, http == 200 ? 0 : 1, text}; }

int Report(const Result<std::string>& r, std::ostream& out, std::ostream& err) {
    if (auto* s = std::get_if<std::string>(&r)) {
        out << *s << '\n';
        return 0;
    }
    const Reply& f = std::get<Reply>(r);
    // Tested before the HTTP status, so that a change that may have been made is never reported
    // with the plain advice to try again.
    if (f.code == Protocol::kOutcomeUnknown)
        err << "the store failed during the change, which may or may not have been made; see admin pending before trying again\n";
    else
        err << (f.http == 500 || f.http == 503 ? "the store failed; check the database and try again" : f.body) << '\n';
    return 1;
}
}  // namespace

std::string Printable(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // The backslash is doubled so that a stored text that spells out \x41 cannot be
            // mistaken for an escape made here.
            if (c < 0x20 || c == 0x7F || c == '\\')
                out += c == '\\' ? "\\\\" : "\\x" + Hex(c, 2);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        auto [cp, n] = Decode(text, i);
        if (n == 0) {
            out += "\\x" + Hex(c, 2);
            // Only the one bad byte is skipped, and the next is tried as a fresh start: C3 28
            // shows as \xC3 followed by "(".
            ++i;
        } else {
            out += Invisible(cp) ? "\\u{" + Hex(cp, 4) + "}" : text.substr(i, n);
            i += n;
        }
    }
    return out;
}

namespace {
// The apostrophe goes in before the quoting, so it ends up inside the quotes: =1,2 becomes
// "'=1,2".
std::string CsvCell(std::string text) {
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' || text[0] == '\t' || text[0] == '\r'))
        text.insert(0, 1, '\'');
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

std::string Number(double v) {
    char buf[32];
    // Two decimals always leave a point in a finite number, which stops the trimming before the
    // whole part: 12.50 gives 12.5, and 100.00 gives 100.
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

int AdminPending(Store& store, std::ostream& out, std::ostream& err, PendingFormat format) {
    auto r = store.ReadAndWait([format](Db& db) {
        std::string text;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        if (format == PendingFormat::Table) text = "transaction\tuser\tbeans\ttaka\tpayout number";
        if (format == PendingFormat::Csv) text = "transaction,user,beans,taka,payout_number";
        for (const Row& row : db.Query("SELECT r.public_id, a.username, r.points, r.amount, r.payment_account FROM redemptions r "
                                       "JOIN accounts a ON a.account_key = r.account_key WHERE r.status = 'pending' ORDER BY r.seq")) {
            std::string txid = AsText(row[0]), user = AsText(row[1]), payout = AsText(row[4]);
            // Points are hundredths of a bean: 1250 points are listed as 12.5 beans.
            std::string beans = Number(static_cast<double>(AsInt(row[2])) / 100.0), taka = Number(AsReal(row[3]));
            if (format == PendingFormat::Json) {
                // Parsing the rounded texts back makes the JSON numbers agree with those of the
                // other two formats.
                list.push_back({{"transaction", txid}, {"user", user}, {"beans", std::stod(beans)}, {"taka", std::stod(taka)},
                                {"payoutNumber", payout}});
            } else if (format == PendingFormat::Csv) {
                text += "\r\n" + CsvCell(txid) + ',' + CsvCell(user) + ',' + beans + ',' + taka + ',' + CsvCell(payout);
            } else {
                text += "\n" + Printable(txid) + '\t' + Printable(user) + '\t' + beans + '\t' + taka + '\t' + Printable(payout);
            }
        }
        // With the replace handler, a stored text that is not valid UTF-8 gets replacement
        // characters; the default handler would throw and lose the whole list.
        if (format == PendingFormat::Json) return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        if (format == PendingFormat::Csv) text += "\r";  // the line end of the last row (the newline follows)
        return text;
    });
    return Report(r, out, err);
}

int AdminPay(Store& store, const std::string& txid, const std::string& sender, std::ostream& out, std::ostream& err) {
    auto r = store.WriteAndWait([&](Db& db) {
        // The status test is part of the update itself, so a second pay of the same redemption
        // changes no row and is refused below, before list_version is touched.
        db.Exec("UPDATE redemptions SET status = 'paid', sender = ?, completed_at = ? WHERE public_id = ? AND status = 'pending'",
                {sender, NowText(), txid});
        if (db.Changes() != 1) throw Refusal{Message(404, "no pending redemption " + Printable(txid) + "; it may be settled already")};
        db.Exec("UPDATE list_version SET v = v + 1");  // the public list shows it at once
        return txid + " paid";
    });
    return Report(r, out, err);
}

int AdminReject(Store& store, const std::string& txid, std::ostream& out, std::ostream& err) {
    auto r = store.WriteAndWait([&](Db& db) {
        // The status changes only if it still is pending: a pay racing this one wins or loses whole.
        auto row = db.QueryOne("UPDATE redemptions SET status = 'not_eligible' WHERE public_id = ? AND status = 'pending' "
                               "RETURNING account_key, points",
                               {txid});
        // RETURNING gives the account and points of the very row that was changed, so the refund
        // needs no separate read. No row means nothing was changed.
        if (!row) throw Refusal{Message(404, "no pending redemption " + Printable(txid) + "; it may be settled already")};
        long long account = AsInt((*row)[0]), points = AsInt((*row)[1]);
        db.Exec("UPDATE list_version SET v = v + 1");
        // The balance and the ledger entry take the same amount in points, without the division by
        // 100 of the listing. They must stay together, or the wallet would no longer agree with
        // its history.
        db.Exec("UPDATE balances SET balance = balance + ? WHERE account_key = ?", {points, account});
        db.Exec("INSERT INTO ledger (account_key, kind, amount, day, reference, created_at) VALUES (?, 'refund', ?, ?, ?, ?)",
                {account, points, TodayUtc(), txid, NowSeconds()});
        return txid + " not eligible; the beans are back in the wallet";
    });
    return Report(r, out, err);
}

}  // namespace Server
