/*
 * Owns the io_contexts and gives each one a thread for as long as Run lasts. Run blocks its caller
 * on the first context and starts threads for the others; Stop makes the loops return, after which
 * Run joins those threads.
 */
#include "server/network_contexts.hpp"

#include <exception>
#include <string>
#include <thread>

#include "server/access_log.hpp"

namespace Server {

NetworkContexts::NetworkContexts(int threads) {
    for (int i = 0; i < threads; ++i) {
        contexts_.push_back(std::make_unique<boost::asio::io_context>(1));
        pointers_.push_back(contexts_.back().get());
        keepRunning_.push_back(boost::asio::make_work_guard(*contexts_.back()));
    }
}

NetworkContexts::~NetworkContexts() {
    // The guards refer to the contexts and go first. Popping from the back then fixes the
    // last-to-first order, which a vector's own destructor does not promise.
    keepRunning_.clear();
    pointers_.clear();
    while (!contexts_.empty()) contexts_.pop_back();
}

namespace {
thread_local int currentIndex = -1;
}  // namespace

int NetworkContexts::CurrentIndex() { return currentIndex; }

void NetworkContexts::Run(AccessLog& log) {
    auto run = [&log, this](boost::asio::io_context& context) {
        for (std::size_t i = 0; i < contexts_.size(); ++i)
            if (contexts_[i].get() == &context) currentIndex = static_cast<int>(i);
        // An exception leaves run() without stopping the context, so calling it again carries on
        // with the remaining handlers.
        for (;;) {
            try {
                context.run();
                return;
            } catch (const std::exception& e) {
                log.Line(std::string("match3-server: warning: a connection failed: ") + e.what());
            }
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t i = 1; i < contexts_.size(); ++i) pool.emplace_back([&run, this, i] { run(*contexts_[i]); });
    run(first());
    // The calling thread outlives Run, so its index must not linger.
    currentIndex = -1;
    for (auto& t : pool) t.join();
}

void NetworkContexts::Stop() {
    for (auto& c : contexts_) c->stop();
}

}  // namespace Server
