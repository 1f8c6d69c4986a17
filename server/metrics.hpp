#pragma once
// The service's counters for /metrics, in the Prometheus text format: requests by route and
// status, their latency as a histogram, credits and beans credited since the process started,
// and storage failures. Gauges read at scrape time (connections, the store's queue, redemptions
// by state) are passed to Render. One instance per process (ProcessMetrics). Thread-safe.
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Server {

class Metrics {
public:
    /// Upper bounds of the latency buckets, in seconds (+Inf is implied).
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,   0.5,   1,    2.5};
    /// One answered request: `route` is a known route's name ("addpoint", "unknown", ...).
    void Request(std::string_view route, int http, int code, double seconds);
    /// One credit made (not a replay), of `hundredths` of a bean.
    void Credited(long long hundredths);

    struct Gauges {
        int connections = 0;
        std::size_t storeQueue = 0;
        bool storeAnswered = false;                              // redemptions below were read
        std::vector<std::pair<std::string, long long>> redemptions;  // state, count
    };
    std::string Render(const Gauges& gauges);

private:
    struct Route {
        std::map<int, unsigned long long> byStatus;
        std::array<unsigned long long, kBuckets.size() + 1> buckets{};  // the last one is +Inf
        double seconds = 0;
        unsigned long long count = 0;
    };
    // Each thread counts into a shard of its own (threads past kShards share), so that the
    // network threads never wait for each other; a scrape adds the shards up.
    struct alignas(64) Shard {
        std::mutex mutex;
        std::map<std::string, Route, std::less<>> routes;
        unsigned long long credits = 0, hundredths = 0;
    };
    static constexpr std::size_t kShards = 32;
    Shard& MyShard();
    std::array<Shard, kShards> shards_;
    std::atomic<unsigned long long> storeErrors_{0}, storeBusy_{0};
};

Metrics& ProcessMetrics();

}  // namespace Server
