#pragma once
// Expired replay keys and old rate-limit counters are deleted once a minute (sooner for a short
// replay window), so that their rows' room is used again.
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>

namespace Server {

class Api;

class ExpiryTimer {
public:
    /// Runs the first expiry now. `retentionSeconds`: how long a replay key is kept.
    ExpiryTimer(boost::asio::io_context& io, Api& api, long long retentionSeconds);
    void Cancel() { timer_.cancel(); }

private:
    void Expire();

    Api& api_;
    boost::asio::steady_timer timer_;
    std::chrono::seconds every_;
};

}  // namespace Server
