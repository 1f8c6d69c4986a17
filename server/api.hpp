#pragma once
// The seven endpoints of the rewards service: checks (key pair, device tokens, JSON types,
// account ownership, caps, lockout) and the account operations on the store. Thread-safe: a
// request is handled on the calling thread, password hashing on the CPU pool, and writes on the
// store's threads; `respond` is called exactly once, from any of them.
#include <boost/asio/thread_pool.hpp>
#include <functional>
#include <map>
#include <string>

#include "server/device_tokens.hpp"
#include "server/settings.hpp"
#include "server/store.hpp"

namespace Server {

struct Request {
    std::string path;                            // the request target, e.g. "/api/user/login"
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

class Api {
public:
    Api(Settings settings, Store& store, boost::asio::thread_pool& cpu);
    void Handle(Request request, std::function<void(Reply)> respond);

private:
    Settings settings_;
    Store& store_;
    boost::asio::thread_pool& cpu_;
    DeviceTokens tokens_;
};

/// Masks a payout number for the public list: first three characters, stars, last three, of the
/// same length ("01712345678" -> "017*****678").
std::string MaskAccount(const std::string& account);
/// Today's date in UTC, "yyyy-MM-dd", and now as "yyyy-MM-dd HH:mm:ss".
std::string TodayUtc();
std::string NowText();

}  // namespace Server
