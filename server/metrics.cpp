/*
 * Counts requests and credits in per-thread shards and turns them into Prometheus text on demand.
 * Request and Credited lock just the calling thread's shard, while the two store failure counters
 * are atomics outside the shards. Render locks one shard after another, adds them into local
 * totals and formats those once the locks are released. Counting may go on in one shard while
 * another is read, so a scrape is not a snapshot of a single instant.
 */
#include "server/metrics.hpp"

#include <cstdio>

namespace Server {

// A thread takes a number at its first call and keeps it for life. With 32 shards, number 33 gives
// 33 % 32 = 1 and shares the shard of number 1, so the shard's mutex is needed between writers as
// well as against a scrape.
Metrics::Shard& Metrics::MyShard() {
    static std::atomic<std::size_t> threads{0};
    thread_local const std::size_t index = threads.fetch_add(1, std::memory_order_relaxed) % kShards;
    return shards_[index];
}

void Metrics::Request(std::string_view route, int http, int code, double seconds) {
    // These test the reply's own code and not the HTTP status, so a 500 or 503 with another code
    // is not counted as a store failure.
    if (code == 5000) storeErrors_.fetch_add(1, std::memory_order_relaxed);
    if (code == 5030) storeBusy_.fetch_add(1, std::memory_order_relaxed);
    // Upper bounds are inclusive: 0.003 s passes 0.0005, 0.001 and 0.0025 and stops at index 3
    // (0.005). Anything above 2.5 ends at index 12, the extra +Inf slot.
    std::size_t bucket = 0;
    while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
    Shard& shard = MyShard();
    std::lock_guard<std::mutex> lock(shard.mutex);
    // The map's std::less<> lets find take the string_view as it is; a string is built only when
    // this shard first sees the route.
    auto it = shard.routes.find(route);
    if (it == shard.routes.end()) it = shard.routes.emplace(std::string(route), Route{}).first;
    Route& r = it->second;
    ++r.byStatus[http];
    ++r.buckets[bucket];
    r.seconds += seconds;
    ++r.count;
}

void Metrics::Credited(long long hundredths) {
    Shard& shard = MyShard();
    std::lock_guard<std::mutex> lock(shard.mutex);
    ++shard.credits;
    // The cast relies on an amount that is not negative; AddPoint refuses anything under one
    // hundredth before it credits.
    shard.hundredths += static_cast<unsigned long long>(hundredths);
}

std::string Metrics::Render(const Gauges& g) {
    std::string out;
    char buf[256];
    // snprintf cuts the text at 255 characters, so each HELP, TYPE and value block passed here has
    // to fit in that.
    auto line = [&](const char* format, auto... values) {
        std::snprintf(buf, sizeof buf, format, values...);
        out += buf;
    };
    out += "# HELP match3_requests_total Requests answered, by route and HTTP status.\n"
           "# TYPE match3_requests_total counter\n";
    // The lines of one metric have to stay together, but the loop below visits each route once for
    // two metrics, so the histogram is gathered apart and appended afterwards.
    std::string latency =
        "# HELP match3_request_duration_seconds Time from a request's last byte read to its answer written.\n"
        "# TYPE match3_request_duration_seconds histogram\n";
    std::map<std::string, Route, std::less<>> routes;
    unsigned long long credits = 0, hundredths = 0;
    for (Shard& shard : shards_) {
        std::lock_guard<std::mutex> lock(shard.mutex);
        credits += shard.credits;
        hundredths += shard.hundredths;
        for (const auto& [name, r] : shard.routes) {
            Route& sum = routes[name];
            for (const auto& [status, n] : r.byStatus) sum.byStatus[status] += n;
            for (std::size_t i = 0; i < r.buckets.size(); ++i) sum.buckets[i] += r.buckets[i];
            sum.seconds += r.seconds;
            sum.count += r.count;
        }
    }
    {
        for (const auto& [route, r] : routes) {
            for (const auto& [status, n] : r.byStatus)
                line("match3_requests_total{route=\"%s\",status=\"%d\"} %llu\n", route.c_str(), status, n);
            // A stored bucket counts its own range alone, while the format wants each bound to
            // include the smaller ones: 2, 1, 0 is written as 2, 3, 3.
            unsigned long long cumulative = 0;
            for (std::size_t i = 0; i <= kBuckets.size(); ++i) {
                cumulative += r.buckets[i];
                if (i < kBuckets.size())
                    std::snprintf(buf, sizeof buf, "match3_request_duration_seconds_bucket{route=\"%s\",le=\"%g\"} %llu\n",
                                  route.c_str(), kBuckets[i], cumulative);
                else
                    std::snprintf(buf, sizeof buf, "match3_request_duration_seconds_bucket{route=\"%s\",le=\"+Inf\"} %llu\n",
                                  route.c_str(), cumulative);
                latency += buf;
            }
            std::snprintf(buf, sizeof buf, "match3_request_duration_seconds_sum{route=\"%s\"} %.6f\n", route.c_str(), r.seconds);
            latency += buf;
            std::snprintf(buf, sizeof buf, "match3_request_duration_seconds_count{route=\"%s\"} %llu\n", route.c_str(), r.count);
            latency += buf;
        }
    }
    out += latency;
    line("# HELP match3_credits_total Credits of beans made (replays not counted).\n"
         "# TYPE match3_credits_total counter\nmatch3_credits_total %llu\n",
         credits);
    // The remainder is padded to two digits, so 1205 hundredths print as 12.05.
    line("# HELP match3_beans_credited_total Beans those credits added.\n"
         "# TYPE match3_beans_credited_total counter\nmatch3_beans_credited_total %llu.%02llu\n",
         hundredths / 100, hundredths % 100);
    line("# HELP match3_store_errors_total Requests answered 500 for a storage failure.\n"
         "# TYPE match3_store_errors_total counter\nmatch3_store_errors_total %llu\n",
         storeErrors_.load());
    line("# HELP match3_store_busy_total Requests answered 503 because the store's queue was full.\n"
         "# TYPE match3_store_busy_total counter\nmatch3_store_busy_total %llu\n",
         storeBusy_.load());
    line("# HELP match3_store_queue_depth Write units waiting for the store.\n"
         "# TYPE match3_store_queue_depth gauge\nmatch3_store_queue_depth %zu\n",
         g.storeQueue);
    line("# HELP match3_connections Open client connections.\n"
         "# TYPE match3_connections gauge\nmatch3_connections %d\n",
         g.connections);
    line("# HELP match3_store_up 1 when the store answered this scrape's read.\n"
         "# TYPE match3_store_up gauge\nmatch3_store_up %d\n",
         g.storeAnswered ? 1 : 0);
    // Without an answer from the store the metric is left out, since zeros would read as real
    // counts.
    if (g.storeAnswered) {
        out += "# HELP match3_redemptions Redemptions in the store, by state.\n# TYPE match3_redemptions gauge\n";
        for (const auto& [state, n] : g.redemptions) line("match3_redemptions{state=\"%s\"} %lld\n", state.c_str(), n);
    }
    return out;
}

Metrics& ProcessMetrics() {
    static Metrics metrics;
    return metrics;
}

}  // namespace Server
