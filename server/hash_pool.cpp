/*
 * Counts jobs posted but not yet begun, and refuses new ones at the limit.
 */
#include "server/hash_pool.hpp"

#include <sched.h>

#include <boost/asio/post.hpp>

namespace Server {

int UsableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

HashPool::HashPool(int queuePerThread, int threads)
    : threads_(threads > 0 ? threads : UsableCpus()),
      limit_(static_cast<long>(queuePerThread) * threads_),
      pool_(static_cast<std::size_t>(threads_)) {}

// Waits for queued jobs too, since they use this object.
HashPool::~HashPool() { pool_.join(); }

bool HashPool::Post(std::function<void()> job) {
    // Adding before testing keeps two simultaneous callers from both taking the last place.
    if (waiting_.fetch_add(1) >= limit_) {
        waiting_.fetch_sub(1);
        return false;
    }
    boost::asio::post(pool_, [this, job = std::move(job)] {
        // Counted down before the job runs, so a running job holds no queue place.
        waiting_.fetch_sub(1);
        job();
    });
    return true;
}

}  // namespace Server
