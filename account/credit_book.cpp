/*
 * Keeps the two stored bean balances in step with the service. A video raises both; NextCredit
 * fixes an amount in the pending file but leaves the unsent balance alone, and Finish takes the
 * amount off once the service has answered or ApplyBalance sees the credit in a balance read.
 * After a start, Recover has to run before NextCredit, which does not look at the credited mark.
 */
#include "account/credit_book.hpp"

#include "account/bean_bookkeeping.hpp"
#include "platform/engine/log.hpp"
#include "protocol/money.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

namespace {
// The service takes credits of a hundredth of a bean or more.
bool Sendable(float beans) { return Protocol::FromBeans(beans) >= 1; }
}  // namespace

// The file holds finished totals, not differences, so storing them again after another stop gives
// the same balances. An unanswered credit is left for NextCredit or ApplyBalance.
bool CreditBook::Recover() {
    std::optional<PendingCredit> kept = pending_.Load();
    if (!kept || !kept->credited) return false;
    Log::Info("Api: storing the balances of a credit answered just before the game stopped");
    prefs_.SetFloat(PrefKeys::kDiamondPoint, kept->localAfter);
    prefs_.SetFloat(PrefKeys::kDiamondPointSaved, kept->unsentAfter);
    prefs_.Save();
    pending_.Clear();
    return true;
}

bool CreditBook::AddVideoReward(int rewardPoint, int threshold) {
    prefs_.SetFloat(PrefKeys::kDiamondPoint, Beans::AfterVideo(prefs_.GetFloat(PrefKeys::kDiamondPoint), rewardPoint));
    prefs_.SetFloat(PrefKeys::kDiamondPointSaved, Beans::AfterVideo(prefs_.GetFloat(PrefKeys::kDiamondPointSaved), rewardPoint));
    return UnsentReaches(threshold);
}

bool CreditBook::UnsentReaches(int threshold) const {
    return prefs_.GetFloat(PrefKeys::kDiamondPointSaved) >= static_cast<float>(threshold);
}

bool CreditBook::UnsentSendable() const { return Sendable(prefs_.GetFloat(PrefKeys::kDiamondPointSaved)); }

std::optional<PendingCredit> CreditBook::NextCredit(const std::string& username, bool sendUnsent, int cap) {
    std::optional<PendingCredit> credit = pending_.Load();
    if (credit && credit->username != username) {
        Log::Warning("Api: an unanswered credit of another account is dropped");
        pending_.Clear();
        credit.reset();
    }
    // A kept credit goes out again with its old key and amount, whatever sendUnsent and cap say
    // now.
    if (!credit) {
        float amount = Beans::CreditAmount(prefs_.GetFloat(PrefKeys::kDiamondPointSaved), cap);
        if (!sendUnsent || !Sendable(amount)) return std::nullopt;
        // Written before it is sent: if the answer is lost, the next attempt repeats this one.
        credit = PendingCredit{PendingCreditFile::NewKey(), amount, username};
        credit->sequence = pending_.NextSequence();
        pending_.Save(*credit);
    } else if (credit->sequence == 0) {
        credit->sequence = pending_.NextSequence();  // kept by an older version of the game
        pending_.Save(*credit);
    }
    return credit;
}

void CreditBook::Finish(PendingCredit credit, float serverBalance, int serveAds) {
    // The unsent balance is read now, not when the credit was made, so beans earned while it
    // waited stay: 45 unsent, 30 credited and a service balance of 130 give 15 unsent and 145
    // local.
    float unsent = Beans::UnsentAfterCredit(prefs_.GetFloat(PrefKeys::kDiamondPointSaved), credit.amount);
    float local = Beans::LocalBalance(serverBalance, unsent);
    // The balances are saved before the key is let go: a stop in between is finished at the
    // next start from the file, never by crediting again.
    credit.credited = true;
    credit.unsentAfter = unsent;
    credit.localAfter = local;
    pending_.Save(credit);
    prefs_.SetFloat(PrefKeys::kDiamondPoint, local);
    prefs_.SetFloat(PrefKeys::kDiamondPointSaved, unsent);
    prefs_.SetInt(PrefKeys::kServeAds, serveAds);
    prefs_.Save();
    pending_.Clear();
}

bool CreditBook::ApplyBalance(const Protocol::DataInLoginResponse& d, const std::string& username) {
    std::optional<PendingCredit> kept = pending_.Load();
    // A kept credit numbered 7 counts as received when the service reports 7 or higher. Number 0
    // must not pass, as it would match a creditSequence of 0.
    if (kept && !kept->credited && kept->sequence > 0 && kept->username == username && d.creditSequence >= kept->sequence) {
        Log::Info("Api: a credit whose answer was lost is in the service's balance");
        Finish(*kept, d.point, d.serveAds);
        return true;
    }
    // The amount of an unanswered credit is still part of the unsent balance here, so the local
    // balance includes it.
    prefs_.SetFloat(PrefKeys::kDiamondPoint, Beans::LocalBalance(d.point, prefs_.GetFloat(PrefKeys::kDiamondPointSaved)));
    prefs_.SetInt(PrefKeys::kServeAds, d.serveAds);
    return false;
}

}  // namespace Match3
