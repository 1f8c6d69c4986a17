#pragma once
// The endpoints of an account named by id and user name: credit, redemption, balance, the two
// lists and the payout number. Each checks what the request asks against the settings and
// hands it to the ledger.
#include <memory>
#include <mutex>
#include <string>

#include "server/call.hpp"
#include "server/ledger.hpp"
#include "server/settings.hpp"

namespace Server {

class MoneyHandlers {
public:
    MoneyHandlers(const Settings& settings, Ledger& ledger) : settings_(settings), ledger_(ledger) {}
    void AddPoint(const std::shared_ptr<Call>& call);
    void Redeem(const std::shared_ptr<Call>& call);
    // The account's balance now, and the last sequence of the stream named (a read).
    void Balance(const std::shared_ptr<Call>& call);
    void Transactions(const std::shared_ptr<Call>& call);
    void PublicTransactions(const std::shared_ptr<Call>& call);
    void UpdatePaymentOptions(const std::shared_ptr<Call>& call);

private:
    // A keyed credit that a cap refuses is first looked up: if the service took it before (a
    // lost answer, retried after a cap was lowered), it is answered as the first time, since a
    // refusal would make the client drop the key and send the beans again under a new one.
    void RefuseUnlessReplayed(const std::shared_ptr<Call>& call, Reply refusal);
    CreditRequest CreditOf(const Call& call, long long amount) const;

    const Settings& settings_;
    Ledger& ledger_;

    // The public list is the same for every player: its text is kept with the list version it
    // was read at, and read again only when a redemption changed (in any process).
    std::mutex publicMutex_;
    long long publicVersion_ = -1;  // -1: nothing kept yet
    std::string publicData_;        // the "entries" and "data" members, as JSON text
};

}  // namespace Server
