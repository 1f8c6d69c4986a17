#pragma once
// Sign-up and login: the body's user name and password checked, the password hashed or verified
// on the hashing pool, the rest handed to the ledger.
#include <memory>

#include "server/call.hpp"
#include "server/hash_pool.hpp"
#include "server/ledger.hpp"

namespace Server {

class AccountHandlers {
public:
    AccountHandlers(Ledger& ledger, HashPool& hashing) : ledger_(ledger), hashing_(hashing) {}
    void Register(const std::shared_ptr<Call>& call);
    void Login(const std::shared_ptr<Call>& call);

private:
    Ledger& ledger_;
    HashPool& hashing_;
};

}  // namespace Server
