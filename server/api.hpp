#pragma once
// The endpoints of the rewards service: the route of a request, its key pair and device tokens,
// and the fields every account endpoint reads (JSON types, control characters, the replay
// headers); then the handler of its route. Thread-safe: a request's checks run on the calling
// thread, password hashing on the hashing pool, and the ledger's work on the store's threads.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "server/account_handlers.hpp"
#include "server/call.hpp"
#include "server/device_tokens.hpp"
#include "server/hash_pool.hpp"
#include "server/ledger.hpp"
#include "server/money_handlers.hpp"
#include "server/settings.hpp"

namespace Server {

class Api {
public:
    Api(Settings settings, Ledger& ledger, HashPool& hashing);
    void Handle(Request request, Respond respond);
    /// Whether the API reads the header of this lower-case name (the HTTP layer keeps no others).
    static bool ReadsHeader(std::string_view name);
    /// The route's name for the access log ("addpoint", "user/login", ...), or "unknown".
    std::string_view EndpointName(const std::string& path) const;
    /// Deletes idempotency rows past their window and old rate-limit counters; call now and then.
    void Expire();

private:
    using Route = void (*)(Api&, const std::shared_ptr<Call>&);
    bool Authenticate(const Call& call) const;
    // Reads the fields of an account endpoint into `call`; false once it has answered a fault.
    bool ReadAccountFields(Call& call) const;

    Settings settings_;
    Ledger& ledger_;
    DeviceTokens tokens_;
    AccountHandlers accounts_;
    MoneyHandlers money_;
    std::map<std::string, Route, std::less<>> routes_;
};

}  // namespace Server
