#pragma once
// The endpoints of the rewards service: checks (key pair, device tokens, JSON types,
// account ownership, caps, lockout, rate limits) and the account operations on the store.
// Thread-safe: a request's checks run on the calling thread, password hashing on the hashing
// pool, and database work on the store's threads.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/device_tokens.hpp"
#include "server/hash_pool.hpp"
#include "server/settings.hpp"
#include "server/store.hpp"

namespace Server {

struct Request {
    std::string path;                            // the request target, e.g. "/api/user/login"
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
    std::string source;                          // the client's address (peer or trusted proxy header)
};

/// Sends the answer of one request: `build` runs on the connection's own thread, so that the
/// JSON of an answer is never written on a store thread. Called exactly once, from any thread.
using Respond = std::function<void(std::function<Reply()> build)>;

class Api {
public:
    Api(Settings settings, Store& store, HashPool& hashing);
    void Handle(Request request, Respond respond);
    /// The route's name for the access log ("addpoint", "user/login", ...), or "unknown".
    std::string_view EndpointName(const std::string& path) const;
    /// Deletes idempotency rows past their window and old rate-limit counters; call now and then.
    void Expire();

    struct Call;

private:
    bool Authenticate(const Call& call) const;
    void Register(const std::shared_ptr<Call>& call);
    void Login(const std::shared_ptr<Call>& call);
    // A keyed credit that a cap refuses is first looked up: if the service took it before (a
    // lost answer, retried after a cap was lowered), it is answered as the first time, since a
    // refusal would make the client drop the key and send the beans again under a new one.
    void RefuseUnlessReplayed(const std::shared_ptr<Call>& call, Reply refusal);
    void AddPoint(const std::shared_ptr<Call>& call);
    void Redeem(const std::shared_ptr<Call>& call);
    // The account's balance now, and the last sequence of the stream named (a read).
    void Balance(const std::shared_ptr<Call>& call);
    void Transactions(const std::shared_ptr<Call>& call);
    void PublicTransactions(const std::shared_ptr<Call>& call);
    void UpdatePaymentOptions(const std::shared_ptr<Call>& call);

    Settings settings_;
    Store& store_;
    HashPool& hashing_;
    DeviceTokens tokens_;
    std::map<std::string, void (Api::*)(const std::shared_ptr<Call>&), std::less<>> routes_;

    // The public list is the same for every player: its text is kept with the list version it
    // was read at, and read again only when a redemption changed (in any process).
    std::mutex publicMutex_;
    long long publicVersion_ = -1;  // -1: nothing kept yet
    std::string publicData_;        // the "entries" and "data" members, as JSON text
};

/// Masks a payout number for the public list: first three characters, stars, last three, of the
/// same length ("01712345678" -> "017*****678").
std::string MaskAccount(const std::string& account);
/// Today's date in UTC, "yyyy-MM-dd", the date of `epochSeconds` so, and now as "yyyy-MM-dd HH:mm:ss".
std::string TodayUtc();
std::string UtcDate(long long epochSeconds);
std::string NowText();
/// Seconds since 1970.
long long NowSeconds();

}  // namespace Server
