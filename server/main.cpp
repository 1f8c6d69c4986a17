// match3-server: the rewards service (serve) and the operator's tools (admin).
#include <malloc.h>
#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/access_log.hpp"
#include "server/admin.hpp"
#include "server/api.hpp"
#include "server/hash_pool.hpp"
#include "server/http_server.hpp"
#include "server/passwords.hpp"
#include "server/replay_keys.hpp"
#include "server/settings.hpp"
#include "server/store.hpp"

namespace {

const char* kUsage = R"(Usage:
  match3-server serve --listen HOST:PORT --db sqlite:PATH|postgresql://... [--config FILE] [--threads N] [--quiet] [--web DIR]
  match3-server admin pending [--db ...] [--config FILE]
  match3-server admin pay TXID --sender ACCOUNT [--db ...] [--config FILE]
  match3-server admin reject TXID [--db ...] [--config FILE]
The default database is sqlite:match3-server.db; the default settings are config/development.json.
--quiet leaves out the access lines (one per request) from the log on standard output.
--web DIR serves the files of DIR (the web game, build-web/site) at / beside the API (GET and HEAD).
)";

int Fail(const std::string& message) {
    std::cerr << "match3-server: " << message << "\nRun 'match3-server --help' for the usage.\n";
    return 2;
}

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

Server::StoreOptions StoreOptionsOf(const Server::Settings& s) {
    Server::StoreOptions o;
    o.postgresPoolSize = s.postgresPoolSize;
    o.postgresLockTimeoutMs = s.postgresLockTimeoutMs;
    o.postgresStatementTimeoutMs = s.postgresStatementTimeoutMs;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return args.empty() ? 2 : 0;
    }
    std::string command = args[0], listen, web, db = "sqlite:match3-server.db", config = MATCH3_DEFAULT_CONFIG, sender;
    int threads = 2;
    bool quiet = false;
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < args.size(); ++i) {
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        const std::string& a = args[i];
        std::string v;
        if (a == "--listen") {
            if (!value(listen)) return Fail("--listen needs HOST:PORT");
        } else if (a == "--db") {
            if (!value(db)) return Fail("--db needs sqlite:PATH or postgresql://...");
        } else if (a == "--config") {
            if (!value(config)) return Fail("--config needs a file");
        } else if (a == "--sender") {
            if (!value(sender)) return Fail("--sender needs the paying account");
        } else if (a == "--threads") {
            if (!value(v) || (threads = std::atoi(v.c_str())) < 1 || threads > 256) return Fail("--threads needs a number from 1 to 256");
        } else if (a == "--web") {
            if (!value(web)) return Fail("--web needs a folder");
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a.rfind("--", 0) == 0) {
            return Fail("unknown option '" + a + "'");
        } else {
            positional.push_back(a);
        }
    }
    if (!Server::InitCrypto()) return Fail("libsodium cannot start");
    Server::Settings settings;
    try {
        settings = Server::LoadSettings(config);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    try {
        if (command == "admin") {
            if (positional.empty()) return Fail("admin needs pending, pay or reject");
            Server::StoreOptions options = StoreOptionsOf(settings);
            options.postgresPoolSize = 1;  // one command, one connection
            auto store = Server::OpenStore(db, options);
            const std::string& what = positional[0];
            if (what == "pending" && positional.size() == 1) return Server::AdminPending(*store, std::cout, std::cerr);
            if (what == "pay" && positional.size() == 2) {
                if (sender.empty()) return Fail("admin pay needs --sender ACCOUNT");
                return Server::AdminPay(*store, positional[1], sender, std::cout, std::cerr);
            }
            if (what == "reject" && positional.size() == 2) return Server::AdminReject(*store, positional[1], std::cout, std::cerr);
            return Fail("unknown admin command '" + what + "'");
        }
        if (command != "serve") return Fail("unknown command '" + command + "'");
        KeepFreedMemory();
        if (!positional.empty()) return Fail("unexpected argument '" + positional[0] + "'");
        auto colon = listen.rfind(':');
        if (listen.empty() || colon == std::string::npos) return Fail("--listen needs HOST:PORT");
        std::string host = listen.substr(0, colon);
        int port = std::atoi(listen.substr(colon + 1).c_str());
        if (port < 0 || port > 65535) return Fail("bad port in --listen " + listen);

        // Room for the store's files and connections beside the clients' connections.
        long fds = RaiseFdLimit();
        long reserve = 64 + settings.postgresPoolSize;
        int maxConnections = static_cast<int>(std::min<long>(settings.maxConnections, std::max<long>(16, fds - reserve)));

        // The io_context outlives everything that posts answers into it: at the end the hashing
        // pool and the store finish their last jobs while it still exists.
        boost::asio::io_context io(threads);
        Server::AccessLog log(!quiet);
        Server::StoreOptions storeOptions = StoreOptionsOf(settings);
        // A batch's answers go to the network threads in one part each.
        storeOptions.handOut = [&io](std::function<void()> part) { boost::asio::post(io, std::move(part)); };
        storeOptions.handOutParts = threads;
        auto store = Server::OpenStore(db, storeOptions);
        Server::HashPool hashing(settings.passwordHashQueue);
        Server::Api api(settings, *store, hashing);
        std::unique_ptr<Server::StaticFiles> webFiles;
        if (!web.empty()) webFiles = std::make_unique<Server::StaticFiles>(web);  // throws naming the folder
        Server::HttpOptions http{maxConnections, settings.idleSeconds, settings.trustedProxyHeader, webFiles.get(),
                                 settings.basePath};
        Server::HttpServer server(io, api, log, host, static_cast<unsigned short>(port), http);
        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&](auto, int) { io.stop(); });

        // Expired replay keys and old rate-limit counters are deleted once a minute (sooner for
        // a short window), so that their rows' room is used again.
        boost::asio::steady_timer expiry(io);
        auto every = std::chrono::seconds(std::clamp<long long>(settings.idempotencyRetentionSeconds / 4, 1, 60));
        std::function<void()> expire = [&] {
            api.Expire();
            expiry.expires_after(every);
            expiry.async_wait([&](boost::system::error_code ec) {
                if (!ec) expire();
            });
        };
        expire();

        // The first line stays "listening on HOST:PORT" alone: scripts read the port from it.
        std::ostringstream start;
        start << "listening on " << host << ":" << server.port() << "\nmatch3-server: started on " << host << ":" << server.port()
              << "; store " << store->Describe() << "; caps "
              << settings.creditCapPerRequest << " per credit, " << settings.creditCapPerDay << " per day, redeem minimum "
              << settings.redeemMinimum << "; connections " << maxConnections << " (fd limit " << fds << "), network threads "
              << threads << ", hashing threads " << hashing.threads();
        if (const Server::ReplayKeys* keys = store->replayKeys())
            start << "; replay keys in memory " << keys->entries() << " (" << (keys->bytes() + 524288) / 1048576 << " MiB)";
        if (webFiles) start << "; web game from " << webFiles->root().string();
        if (maxConnections < settings.maxConnections)
            start << "\nmatch3-server: warning: maxConnections lowered from " << settings.maxConnections
                  << " to fit the fd limit; raise it with ulimit -n";
        log.Line(start.str());

        auto run = [&] {
            for (;;) {
                try {
                    io.run();
                    return;
                } catch (const std::exception& e) {
                    // A handler's exception ends its own connection only; the loop goes on.
                    log.Line(std::string("match3-server: warning: a connection failed: ") + e.what());
                }
            }
        };
        std::vector<std::thread> pool;
        for (int i = 1; i < threads; ++i) pool.emplace_back(run);
        run();
        for (auto& t : pool) t.join();
    } catch (const std::exception& e) {
        std::cerr << "match3-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
