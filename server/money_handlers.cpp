/*
 * Turns calls on an account into ledger requests, and the ledger's results into replies. Checks
 * that need no storage come first, points become whole hundredths, and the ledger receives a
 * callback that answers through the Call. That callback holds the shared pointer, which keeps the
 * Call alive until then. The public list also keeps its text between calls, guarded by
 * publicMutex_ and tied to the list version it was built from.
 */
#include "server/money_handlers.hpp"

#include <cmath>

#include "server/field_checks.hpp"
#include "server/metrics.hpp"
#include "server/replies.hpp"

namespace Server {

namespace {
Reply AccountReply(const Account& a) { return LoginReply(a); }
}  // namespace

CreditRequest MoneyHandlers::CreditOf(const Call& call, long long amount) const {
    CreditRequest c;
    c.account = call.account();
    c.amount = amount;
    // The cap is in hundredths like the amount, so the two compare directly: a setting of 50.5
    // becomes 5050.
    c.dayCap = std::llround(settings_.creditCapPerDay * 100.0);
    c.idemKey = call.idemKey;
    c.bodyHash = call.bodyHash;
    c.stream = call.stream;
    c.sequence = call.sequence;
    return c;
}

void MoneyHandlers::AddPoint(const std::shared_ptr<Call>& self) {
    Call& call = *self;
    if (call.point > settings_.creditCapPerRequest)
        return RefuseUnlessReplayed(self, ErrorReply(422, 4051, "too many points in one request"));
    // From here on the amount is a whole number of hundredths: 1.25 becomes 125, while 0.004
    // rounds to 0 and is refused below.
    long long amount = std::llround(call.point * 100.0);
    // A credit of nothing changes no balance but would store a row (and a key) for good.
    if (amount <= 0) return call.Answer(ErrorReply(400, 4001, "point must be at least 0.01"));
    CreditRequest credit = CreditOf(call, amount);
    // This catches a request that exceeds the day's cap by itself; the cap also travels in the
    // credit, because what the account already received today is not known here.
    if (amount > credit.dayCap) return RefuseUnlessReplayed(self, ErrorReply(422, 4052, "daily credit limit reached"));
    ledger_.Credit(credit, [self, amount](Result<Account> r) {
        if (std::holds_alternative<Account>(r)) ProcessMetrics().Credited(amount);
        AnswerWith(*self, std::move(r), AccountReply);
    });
}

void MoneyHandlers::RefuseUnlessReplayed(const std::shared_ptr<Call>& self, Reply refusal) {
    // With neither a key nor a stream there is nothing to recognise an earlier credit by, so the
    // refusal goes out at once.
    if (self->idemKey.empty() && self->stream.empty()) return self->Answer(std::move(refusal));
    // The amount is 0 because this path looks for an earlier credit and makes none.
    ledger_.ReplayOrRefuse(CreditOf(*self, 0), std::move(refusal),
                           [self](Result<Account> r) { AnswerWith(*self, std::move(r), AccountReply); });
}

void MoneyHandlers::Redeem(const std::shared_ptr<Call>& self) {
    RedeemRequest redeem{self->account(), std::llround(self->point * 100.0), self->idemKey, self->bodyHash};
    ledger_.Redeem(redeem, [self](Result<Account> r) { AnswerWith(*self, std::move(r), AccountReply); });
}

void MoneyHandlers::Balance(const std::shared_ptr<Call>& self) {
    ledger_.Balance(self->account(), self->stream, [self](Result<Account> r) { AnswerWith(*self, std::move(r), AccountReply); });
}

void MoneyHandlers::Transactions(const std::shared_ptr<Call>& self) {
    ledger_.Transactions(self->account(), [self](Result<std::vector<Redemption>> r) {
        AnswerWith(*self, std::move(r), [](const std::vector<Redemption>& rows) { return ListReply(ListMembers(rows, false)); });
    });
}

void MoneyHandlers::PublicTransactions(const std::shared_ptr<Call>& self) {
    long long keptVersion;
    {
        // The lock covers just the copy of the version and is not held during the ledger's read.
        // Another call may replace the kept text meanwhile, which the callback allows for.
        std::lock_guard<std::mutex> lock(publicMutex_);
        keptVersion = publicVersion_;
    }
    ledger_.PublicTransactions(self->account(), keptVersion, [this, self](Result<PublicRead> r) {
        if (auto* f = std::get_if<Reply>(&r)) return self->Answer(*f);
        self->respond([this, read = std::get<PublicRead>(std::move(r))] {
            std::lock_guard<std::mutex> lock(publicMutex_);
            // A read that is not fresh brings no new rows: the list still had the version sent, so
            // the kept text answers. If another call has replaced it since, the newer text is
            // served.
            if (!read.fresh) return ListReply(publicData_);
            std::string members = ListMembers(read.rows, true);
            if (read.version >= publicVersion_) {  // an older read finishing late keeps the newer text
                publicData_ = members;
                publicVersion_ = read.version;
            }
            return ListReply(members);
        });
    });
}

void MoneyHandlers::UpdatePaymentOptions(const std::shared_ptr<Call>& self) {
    Call& call = *self;
    if (call.paymentMethod.size() > 32 || call.paymentAccount.size() > 32)
        return call.Answer(ErrorReply(400, 4000, "payment method and account are at most 32 characters"));
    // The method is held to plain text, while the account need only be free of control characters
    // and may hold other signs.
    if (!PlainText(call.paymentMethod))
        return call.Answer(ErrorReply(400, 4000, "the payment method is a word of letters and digits, such as bkash"));
    if (HasControlCharacters(call.paymentAccount))
        return call.Answer(ErrorReply(400, 4000, "the payment account holds a control character"));
    ledger_.UpdatePayout(self->account(), call.paymentMethod, call.paymentAccount, call.request.source,
                         [self](Result<Account> r) { AnswerWith(*self, std::move(r), AccountReply); });
}

}  // namespace Server
