#pragma once
// An orderly stop on SIGINT or SIGTERM: no new connections, the idle ones closed, the requests in
// flight answered (their writes committed first), for at most `seconds`; then the network loops
// end, and the store commits what is still queued before the process exits.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>

namespace Server {

class AccessLog;
class HttpServer;

class OrderlyStop {
public:
    /// `beforeDrain` runs once the signal came (the periodic jobs stop there); `stop` ends the loops.
    OrderlyStop(boost::asio::io_context& io, HttpServer& server, AccessLog& log, int seconds,
                std::function<void()> beforeDrain, std::function<void()> stop);

private:
    void DrainStep();

    HttpServer& server_;
    AccessLog& log_;
    int seconds_;
    std::function<void()> beforeDrain_;
    std::function<void()> stop_;
    boost::asio::signal_set signals_;
    boost::asio::steady_timer drain_;
    std::chrono::steady_clock::time_point drainEnd_;
};

}  // namespace Server
