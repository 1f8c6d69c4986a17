/*
 * Fills the cells of a ready-made row object from one transaction item, choosing the value by each
 * cell's name. The player's row looks only at direct children, while the public row searches the
 * shown objects below it as well. Both pass their values through the same date and balance
 * formatting and write through SetLabel, which tolerates a missing label. Cells with other names
 * are left untouched.
 */
#include "account/transaction_rows.hpp"

#include <cstdio>
#include <functional>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/system/utf8.hpp"
#include "platform/ui/widgets.hpp"
#include "texts/balance_format.hpp"
#include "texts/translate.hpp"

namespace Match3 {

namespace {
// Reads n decimal digits starting at `at`: "2024" builds up as 2, 20, 202, 2024. There is no
// bounds check, so the caller must have checked the length first. On failure out may hold a
// partial number.
bool Digits(const std::string& s, std::size_t at, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not, 2024 is.
bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The Bengali flag is written together with the text, so a plain value also resets a flag the
// label had before.
void SetLabel(Text* label, const std::string& value, bool bengali = false) {
    if (!label) return;
    label->text = value;
    label->legacyBengali = bengali;
}

// Collects parents before their children. A switched-off object ends the search for its whole
// branch, so shown children below it are not found either.
void CollectImageObjects(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.activeSelf()) return;
    if (o.GetComponent<Image>()) out.push_back(&o);
    for (GameObject* c : o.children()) CollectImageObjects(*c, out);
}

// The date cell keeps the template's text when the item has no date; a date in another form is
// the server's fault, logged and treated the same way.
void SetDate(Text* label, const std::string& date, bool twoDigitYear) {
    if (date.empty()) return;
    if (auto shown = CompletionDate(date, twoDigitYear)) {
        SetLabel(label, *shown);
        return;
    }
    Log::Warning("Api: a completion date not in the form yyyy-MM-dd HH:mm:ss: " + date);
}
}  // namespace

std::optional<std::string> CompletionDate(const std::string& text, bool twoDigitYear) {
    // Fixed positions, digits only, 24-hour clock: the server's form and no other.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, s;
    // The length test above makes these fixed positions valid; the last read ends at index 18 of
    // 19 characters.
    if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, mo) || !Digits(text, 8, 2, d) || !Digits(text, 11, 2, h) ||
        !Digits(text, 14, 2, mi) || !Digits(text, 17, 2, s))
        return std::nullopt;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before the next line uses it as an index into kDays.
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    // February gains a day in leap years: 2024-02-29 passes with a limit of 29, 2023-02-29 fails
    // with 28.
    if (d > kDays[mo - 1] + (mo == 2 && LeapYear(y) ? 1 : 0)) return std::nullopt;
    char buf[48];
    // For 2024-02-29 this gives "29.02.24", otherwise "29.02.2024"; the time of day is checked but
    // not shown.
    if (twoDigitYear)
        std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d, mo, y % 100);
    else
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, mo, y);
    return std::string(buf);
}

std::string MaskedAccount(const std::string& account) {
    // Lengths are counted in characters rather than bytes, so a multi-byte character is not cut in
    // half.
    std::size_t n = Utf8::Length(account);
    // This also keeps n - 3 below from wrapping around, since n is unsigned.
    if (n < 3) return "**";
    std::string head = Utf8::Truncate(account, 3);
    // The last three characters: drop characters from the front until three are left.
    std::string tail = account;
    // For "01712345678" n is 11, so eight characters are dropped and "678" is left, giving
    // "017**678".
    for (std::size_t i = 0; i < n - 3; ++i) {
        std::size_t at = 0;
        Utf8::Next(tail, at);
        tail.erase(0, at);
    }
    return head + "**" + tail;
}

// The match is exact, including case. An unknown status gives nullopt rather than a fallback text,
// so the caller decides what the cell shows.
std::optional<std::string> PaymentStatusText(const std::string& status, Language language) {
    if (status == "paid") return Translate::In(language, "payment_status_paid");
    if (status == "pending") return Translate::In(language, "payment_status_pending");
    if (status == "not_eligible") return Translate::In(language, "payment_status_not_eligible");
    return std::nullopt;
}

void FillUserTransactionRow(GameObject& row, const TransactionsData& item) {
    const Language language = Translate::Current(row.engine().prefs());
    // The flag accompanies only texts from the translation table; values taken from the item are
    // set without it, even when the language is Bengali.
    const bool bijoy = language == Language::Bengali;
    for (GameObject* cell : row.children()) {
        GameObject* right = cell->FindChild("Right");
        // A cell without a "Right" child gives a null label, which SetLabel ignores, so a template
        // may leave cells out.
        Text* label = right ? right->GetComponent<Text>() : nullptr;
        const std::string& name = cell->name;
        if (name == "TransactionIdPublic") {
            SetLabel(label, item.transaction_id_public);
        } else if (name == "RedeemPoint") {
            SetLabel(label, BalanceText(item.redeem_point));
        } else if (name == "Amount") {
            // An amount of 0 or less empties the cell, whereas the public row formats the amount
            // whatever it is.
            SetLabel(label, item.amount > 0 ? BalanceText(item.amount) : std::string());
        } else if (name == "PaymentAccount") {
            SetLabel(label, item.payment_account);
        } else if (name == "SenderAccount") {
            // This one sender value is replaced by a translated name; any other is shown as
            // received.
            if (item.sender_account == "BRAC iBanking")
                SetLabel(label, Translate::In(language, "payment_account_brac"), bijoy);
            else
                SetLabel(label, item.sender_account);
        } else if (name == "PaymentStatus") {
            // For an unknown status the label keeps the text it already had.
            if (auto text = PaymentStatusText(item.payment_status, language)) SetLabel(label, *text, bijoy);
        } else if (name == "PaymentCompleteDate") {
            SetDate(label, item.payment_complete_date, false);
        }
    }
}

void FillPublicTransactionRow(GameObject& row, const TransactionsData& item) {
    std::vector<GameObject*> cells;
    // The search starts at the row itself, so a row that has an image and a matching name is
    // filled as a cell too.
    CollectImageObjects(row, cells);
    for (GameObject* cell : cells) {
        Text* label = cell->GetComponentInChildren<Text>();
        const std::string& name = cell->name;
        if (name == "bKash")
            SetLabel(label, MaskedAccount(item.payment_account));
        else if (name == "Point")
            SetLabel(label, BalanceText(item.redeem_point));
        else if (name == "Amount")
            SetLabel(label, BalanceText(item.amount));
        else if (name == "Date")
            SetDate(label, item.payment_complete_date, true);
    }
}

}  // namespace Match3
