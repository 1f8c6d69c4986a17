/*
 * Runs an expiry, then arms the timer for the next; a cancelled wait ends the chain.
 */
#include "server/expiry_timer.hpp"

#include <algorithm>

#include "server/api.hpp"

namespace Server {

// A quarter of the retention, held within 1 to 60 seconds: 40 gives 10, 3 gives 1.
ExpiryTimer::ExpiryTimer(boost::asio::io_context& io, Api& api, long long retentionSeconds)
    : api_(api), timer_(io), every_(std::clamp<long long>(retentionSeconds / 4, 1, 60)) {
    Expire();
}

void ExpiryTimer::Expire() {
    api_.Expire();
    timer_.expires_after(every_);
    timer_.async_wait([this](boost::system::error_code ec) {
        if (!ec) Expire();
    });
}

}  // namespace Server
