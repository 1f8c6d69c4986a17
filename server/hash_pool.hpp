#pragma once
// The threads that hash and verify passwords: one per CPU this process may run on (its
// affinity, not the machine's count), each hashing with 19 MiB, and a bounded queue, so that a
// burst of sign-ups is refused early instead of growing memory without end. Thread-safe.
#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <functional>

namespace Server {

class HashPool {
public:
    /// `queuePerThread` jobs may wait per thread; `threads` 0 means one per usable CPU.
    explicit HashPool(int queuePerThread, int threads = 0);
    ~HashPool();
    /// Runs `job` on a hashing thread; false (and `job` dropped) when the queue is full.
    bool Post(std::function<void()> job);
    int threads() const { return threads_; }

private:
    int threads_;
    long limit_;
    std::atomic<long> waiting_{0};
    boost::asio::thread_pool pool_;
};

/// The number of CPUs this process may run on (at least 1).
int UsableCpus();

}  // namespace Server
