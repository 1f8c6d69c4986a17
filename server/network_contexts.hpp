#pragma once
// The service's network threads: one io_context each, run by that thread alone (so they need no
// locks of their own). The first also runs the timers, the signals and the acceptor; it is run by
// the thread that calls Run. The contexts outlive everything that posts answers into them, and are
// destroyed last to first: the acceptor lives on the first, and a connection destroyed with
// another context's queue may be the last owner of the server's state.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <memory>
#include <vector>

namespace Server {

class AccessLog;

class NetworkContexts {
public:
    explicit NetworkContexts(int threads);
    ~NetworkContexts();
    NetworkContexts(const NetworkContexts&) = delete;
    NetworkContexts& operator=(const NetworkContexts&) = delete;

    boost::asio::io_context& first() { return *contexts_.front(); }
    const std::vector<boost::asio::io_context*>& all() const { return pointers_; }
    int threads() const { return static_cast<int>(contexts_.size()); }

    /// Runs every context, the first on the calling thread, until Stop. A handler's exception
    /// ends its own connection only (a warning in the log); the loop goes on.
    void Run(AccessLog& log);
    /// Ends Run on every thread.
    void Stop();
    /// The index of the context the calling thread runs (0 for the first), or -1 on any other thread.
    static int CurrentIndex();

private:
    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
    std::vector<boost::asio::io_context*> pointers_;
    std::vector<WorkGuard> keepRunning_;  // a context with no connection yet must not return from run()
};

}  // namespace Server
