/*
 * Waits for a stop signal, then polls the server until its connections are gone or the time is up.
 * The signal's handler runs beforeDrain_, sets the deadline and enters DrainStep, which re-arms a
 * 10 ms timer until it calls stop_. The handlers capture this, so the object has to outlive them.
 */
#include "server/orderly_stop.hpp"

#include <csignal>
#include <string>

#include "server/access_log.hpp"
#include "server/http_server.hpp"

namespace Server {

OrderlyStop::OrderlyStop(boost::asio::io_context& io, HttpServer& server, AccessLog& log, int seconds,
                         std::function<void()> beforeDrain, std::function<void()> stop)
    : server_(server),
      log_(log),
      seconds_(seconds),
      beforeDrain_(std::move(beforeDrain)),
      stop_(std::move(stop)),
      signals_(io, SIGINT, SIGTERM),
      drain_(io) {
    // Just one wait is started: a second signal during the drain is still caught by the set but
    // has no further effect.
    signals_.async_wait([this](boost::system::error_code ec, int signal) {
        if (ec) return;
        log_.Line(std::string("match3-server: ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT") +
                  ": finishing the requests in flight, then stopping");
        beforeDrain_();
        drainEnd_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
        DrainStep();
    });
}

void OrderlyStop::DrainStep() {
    // Drain is repeated at each step so that connections gone idle since the last one can be
    // closed too.
    server_.Drain();
    if (server_.connections() == 0 || std::chrono::steady_clock::now() >= drainEnd_) {
        if (server_.connections() > 0)
            log_.Line("match3-server: " + std::to_string(server_.connections()) + " connections still open after " +
                      std::to_string(seconds_) + " s; closing them");
        stop_();
        return;
    }
    drain_.expires_after(std::chrono::milliseconds(10));
    drain_.async_wait([this](boost::system::error_code ec) {
        if (!ec) DrainStep();
    });
}

}  // namespace Server
