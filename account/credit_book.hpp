#pragma once
// The device's side of the crediting, with no screen: the two bean balances in the preferences
// (the local one shown, the unsent one still to go to the service) and the kept credit of the
// pending-credit file. Decides what the next credit sends, stores what a credit or a balance read
// answered, and finishes a credit answered just before the game stopped. Main thread only.
#include <optional>
#include <string>

#include "account/pending_credit_file.hpp"
#include "platform/prefs/preference_store.hpp"
#include "protocol/records.hpp"

namespace Match3 {

class CreditBook {
public:
    CreditBook(PreferenceStore& prefs, PendingCreditFile& pending) : prefs_(prefs), pending_(pending) {}

    /// A credit answered just before the game stopped: stores the balances it had computed; true
    /// when it did.
    bool Recover();
    /// A completed video's reward on both balances; true when the unsent balance is now at least
    /// `threshold`.
    bool AddVideoReward(int rewardPoint, int threshold);
    /// The credit to send next for `username`: the kept one (one of another account is dropped),
    /// or, when `sendUnsent` says the unsent balance should go, a new one of at most `cap` beans,
    /// saved before it is sent. Nothing when there is nothing to send.
    std::optional<PendingCredit> NextCredit(const std::string& username, bool sendUnsent, int cap);
    /// Whether the unsent balance is at least `threshold` beans; and whether it holds a sendable amount.
    bool UnsentReaches(int threshold) const;
    bool UnsentSendable() const;
    /// Stores a credit the service answered: the balances it makes, saved before the key goes.
    void Finish(PendingCredit credit, float serverBalance, int serveAds);
    /// Stores a balance read of `username`'s account: a kept credit the service already holds is
    /// finished, else the local balance becomes the service's plus the unsent. True when a kept
    /// credit was found in the service's balance.
    bool ApplyBalance(const Protocol::DataInLoginResponse& data, const std::string& username);

private:
    PreferenceStore& prefs_;
    PendingCreditFile& pending_;
};

}  // namespace Match3
