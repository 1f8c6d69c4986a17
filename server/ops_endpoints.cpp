/*
 * Answers readiness and metrics requests by racing a read of the store against a two-second timer.
 * Both sides hold the same Once, which lets the first answer through and drops the second. On a
 * timeout or a failed read Ready answers 503, while Metrics still answers 200 with the gauges it
 * has.
 */
#include "server/ops_endpoints.hpp"

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <memory>
#include <vector>

#include "server/metrics.hpp"

namespace Server {

namespace {
constexpr auto kReadyTimeout = std::chrono::seconds(2);
const char* const kText = "text/plain; charset=utf-8";
const char* const kPrometheus = "text/plain; version=0.0.4; charset=utf-8";

// The first of the store's answer and the timer's answers; the other is dropped.
struct Once : std::enable_shared_from_this<Once> {
    // The timer lives on a strand of its own: its wait and its cancel never run at once.
    explicit Once(boost::asio::io_context& io, HttpOptions::OpsReply r)
        : timer(boost::asio::make_strand(io)), reply(std::move(r)) {}
    void Answer(int status, const char* type, std::string body) {
        // exchange returns the old value, so of two threads arriving together just one sees false
        // and replies.
        if (done.exchange(true)) return;
        // Answer may run on a store thread, and a timer must not be used from two threads at once,
        // so the cancel is posted to its strand. The captured pointer keeps the timer alive until
        // it runs.
        boost::asio::post(timer.get_executor(), [self = shared_from_this()] { self->timer.cancel(); });
        reply(status, type, std::move(body));
    }
    boost::asio::steady_timer timer;
    HttpOptions::OpsReply reply;
    std::atomic<bool> done{false};
};
}  // namespace

OpsEndpoints::OpsEndpoints(boost::asio::io_context& io, Store& store, std::function<int()> connections)
    : io_(io), store_(store), connections_(std::move(connections)) {}

void OpsEndpoints::Handle(std::string_view target, HttpOptions::OpsReply reply) {
    // Every target other than /readyz gets the metrics, so the caller has to sort out unknown ones
    // beforehand.
    if (target == "/readyz") return Ready(std::move(reply));
    Metrics(std::move(reply));
}

void OpsEndpoints::Ready(HttpOptions::OpsReply reply) {
    auto once = std::make_shared<Once>(io_, std::move(reply));
    once->timer.expires_after(kReadyTimeout);
    // The wait starts before the read is queued; a quick answer's cancel would otherwise find
    // nothing to cancel. A cancelled wait arrives with ec set and does nothing.
    once->timer.async_wait([once](boost::system::error_code ec) {
        if (!ec) once->Answer(503, kText, "the store did not answer in time\n");
    });
    store_.Read([](Db& db) { return AsInt((*db.QueryOne("SELECT 1"))[0]); },
                [once](Result<long long> r) {
                    if (std::holds_alternative<long long>(r))
                        once->Answer(200, kText, "ready\n");
                    else
                        once->Answer(503, kText, "the store failed\n");
                });
}

void OpsEndpoints::Metrics(HttpOptions::OpsReply reply) {
    auto once = std::make_shared<Once>(io_, std::move(reply));
    // Before "::" the name lookup ignores functions, so Metrics is the class here and not this
    // method.
    Metrics::Gauges gauges;
    gauges.connections = connections_();
    gauges.storeQueue = store_.QueueDepth();
    auto render = [once](Metrics::Gauges g) { once->Answer(200, kPrometheus, ProcessMetrics().Render(g)); };
    once->timer.expires_after(kReadyTimeout);
    // The timer's callback has its own copy of the gauges, so the read's callback can change and
    // move its copy without sharing data across threads.
    once->timer.async_wait([render, gauges](boost::system::error_code ec) {
        if (!ec) render(gauges);  // without the store's figures, match3_store_up 0
    });
    using Counts = std::vector<std::pair<std::string, long long>>;
    store_.Read(
        [](Db& db) {
            // GROUP BY returns no row for a state without redemptions, so the states start at 0 to
            // appear in every answer. A status not listed here is skipped.
            Counts counts = {{"not_eligible", 0}, {"paid", 0}, {"pending", 0}};
            for (const Row& row : db.Query("SELECT status, COUNT(*) FROM redemptions GROUP BY status"))
                for (auto& [state, n] : counts)
                    if (AsText(row[0]) == state) n = AsInt(row[1]);
            return counts;
        },
        [render, gauges](Result<Counts> r) mutable {
            if (auto* counts = std::get_if<Counts>(&r)) {
                gauges.storeAnswered = true;
                gauges.redemptions = std::move(*counts);
            }
            render(std::move(gauges));
        });
}

}  // namespace Server
