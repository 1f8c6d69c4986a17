#include "server/serve_command.hpp"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/post.hpp>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "server/access_log.hpp"
#include "server/api.hpp"
#include "server/expiry_timer.hpp"
#include "server/hash_pool.hpp"
#include "server/http_server.hpp"
#include "server/network_contexts.hpp"
#include "server/open_store.hpp"
#include "server/ops_endpoints.hpp"
#include "server/orderly_stop.hpp"
#include "server/replay_keys.hpp"
#include "server/static_files.hpp"
#include "server/store.hpp"
#include "server/store_settings.hpp"

namespace Server {

namespace {

// Idle phones hold a connection each: the soft fd limit (often 1,024) goes up to the hard one.
long RaiseFdLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return 1024;
    if (lim.rlim_cur < lim.rlim_max) {
        rlimit raised = lim;
        raised.rlim_cur = lim.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
    }
    return lim.rlim_cur == RLIM_INFINITY ? 1L << 20 : static_cast<long>(lim.rlim_cur);
}

// glibc gives the top of a thread's heap back to the kernel as soon as more than 128 KiB of it
// is free. The store threads free and take again about that much for every statement, so each
// credit paid a madvise, a TLB flush on every core of the process and the page faults to grow
// back. A fixed threshold keeps that memory (at most a few MiB per heap) for the next request.
void KeepFreedMemory() {
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

struct ListenAddress {
    std::string host;
    unsigned short port = 0;
};

bool ParseListen(const std::string& listen, ListenAddress& out) {
    auto colon = listen.rfind(':');
    if (listen.empty() || colon == std::string::npos) {
        std::cerr << "match3-server: --listen needs HOST:PORT\n";
        return false;
    }
    int port = std::atoi(listen.substr(colon + 1).c_str());
    if (port < 0 || port > 65535) {
        std::cerr << "match3-server: bad port in --listen " << listen << "\n";
        return false;
    }
    out.host = listen.substr(0, colon);
    out.port = static_cast<unsigned short>(port);
    return true;
}

// A batch's answers go to the network threads in one part each: the answers of a thread's own
// connections to that thread, where they are sent at once; the others (units submitted on no
// network thread) in turn, and each answer then goes on to its connection's own thread.
StoreOptions StoreOptionsFor(const Settings& settings, NetworkContexts& contexts) {
    StoreOptions options = StoreOptionsOf(settings);
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    options.handOut = [&contexts, next](int home, std::function<void()> part) {
        const auto& all = contexts.all();
        std::size_t i = home >= 0 && static_cast<std::size_t>(home) < all.size()
                            ? static_cast<std::size_t>(home)
                            : next->fetch_add(1, std::memory_order_relaxed) % all.size();
        boost::asio::post(*all[i], std::move(part));
    };
    options.handOutHome = [] { return NetworkContexts::CurrentIndex(); };
    options.handOutParts = contexts.threads();
    return options;
}

// The first line stays "listening on HOST:PORT" alone: scripts read the port from it.
std::string StartLine(const ListenAddress& at, unsigned short port, Store& store, const Settings& settings,
                      int maxConnections, long fds, int threads, int hashingThreads, const std::string& settingsFile,
                      const StaticFiles* webFiles) {
    std::ostringstream start;
    start << "listening on " << at.host << ":" << port << "\nmatch3-server: started on " << at.host << ":" << port
          << "; store " << store.Describe() << "; caps " << settings.creditCapPerRequest << " per credit, "
          << settings.creditCapPerDay << " per day, redeem minimum " << settings.redeemMinimum << "; connections "
          << maxConnections << " (fd limit " << fds << "), network threads " << threads << ", hashing threads "
          << hashingThreads << "; settings " << settingsFile;
    if (const ReplayKeys* keys = store.replayKeys())
        start << "; replay keys in memory " << keys->entries() << " (" << (keys->bytes() + 524288) / 1048576 << " MiB)";
    if (webFiles) start << "; web game from " << webFiles->root().string();
    if (maxConnections < settings.maxConnections)
        start << "\nmatch3-server: warning: maxConnections lowered from " << settings.maxConnections
              << " to fit the fd limit; raise it with ulimit -n";
    return start.str();
}

}  // namespace

int Serve(const CommandLine& cl, const Settings& settings, const std::string& settingsFile) {
    KeepFreedMemory();
    ListenAddress at;
    if (!ParseListen(cl.listen, at)) {
        std::cerr << "Run 'match3-server --help' for the usage.\n";
        return 2;
    }
    // Room for the store's files and connections beside the clients' connections (on PostgreSQL
    // the pool and the credit lanes, two connections each).
    long fds = RaiseFdLimit();
    long reserve = 64 + settings.postgresPoolSize + 2 * StoreOptionsOf(settings).creditLanes();
    int maxConnections = static_cast<int>(std::min<long>(settings.maxConnections, std::max<long>(16, fds - reserve)));

    // Made first, so that the hashing pool and the store finish their last jobs while the
    // contexts they post answers into still exist.
    NetworkContexts contexts(cl.threads);
    AccessLog log(!cl.quiet);
    auto store = OpenStore(cl.db, StoreOptionsFor(settings, contexts));
    auto ledger = OpenLedger(cl.db, *store, LedgerRulesOf(settings));
    HashPool hashing(settings.passwordHashQueue);
    Api api(settings, *ledger, hashing);
    std::unique_ptr<StaticFiles> webFiles;
    if (!cl.web.empty()) webFiles = std::make_unique<StaticFiles>(cl.web);  // throws naming the folder
    HttpOptions http{maxConnections, settings.idleSeconds, settings.trustedProxyHeader, {}, webFiles.get(),
                     settings.basePath};
    HttpServer* running = nullptr;
    OpsEndpoints ops(contexts.first(), *store, [&running] { return running ? running->connections() : 0; });
    http.ops = [&ops](std::string_view target, HttpOptions::OpsReply reply) { ops.Handle(target, std::move(reply)); };
    HttpServer server(contexts.all(), api, log, at.host, at.port, http);
    running = &server;

    ExpiryTimer expiry(contexts.first(), api, settings.idempotencyRetentionSeconds);
    OrderlyStop stop(contexts.first(), server, log, settings.shutdownSeconds, [&expiry] { expiry.Cancel(); },
                     [&contexts] { contexts.Stop(); });
    log.Line(StartLine(at, server.port(), *store, settings, maxConnections, fds, cl.threads, hashing.threads(),
                       settingsFile, webFiles.get()));
    contexts.Run(log);
    log.Line("match3-server: stopped");
    return 0;
}

}  // namespace Server
