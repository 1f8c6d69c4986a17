// match3-server: the rewards service (serve) and the operator's tools (admin).
#include <malloc.h>
#include <sys/resource.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/install_paths.hpp"
#include "server/access_log.hpp"
#include "server/admin.hpp"
#include "server/api.hpp"
#include "server/backup.hpp"
#include "server/command_line.hpp"
#include "server/hash_pool.hpp"
#include "server/http_server.hpp"
#include "server/metrics.hpp"
#include "server/open_store.hpp"
#include "server/ops_endpoints.hpp"
#include "server/passwords.hpp"
#include "server/replay_keys.hpp"
#include "server/settings.hpp"
#include "server/store.hpp"

namespace {

int Fail(const std::string& message, int status = 2) {
    std::cerr << "match3-server: " << message << "\n";
    if (status == 2) std::cerr << "Run 'match3-server --help' for the usage.\n";
    return status;
}

// The operator's tools never make a database: a mistyped path would show an empty list of
// redemptions, or a payment marked in a file the service never reads.
bool MissingSqliteFile(const std::string& db, std::string& path) {
    if (db.rfind("sqlite:", 0) != 0) return false;
    path = db.substr(7);
    std::error_code ec;
    return !std::filesystem::is_regular_file(path, ec);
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

Server::LedgerRules LedgerRulesOf(const Server::Settings& s) {
    Server::LedgerRules r;
    r.idempotencyRetentionSeconds = s.idempotencyRetentionSeconds;
    r.registrationsPerAddressPerHour = s.registrationsPerAddressPerHour;
    r.loginsPerAddressPerMinute = s.loginsPerAddressPerMinute;
    r.redemptionsPerPayoutNumberPerDay = s.redemptionsPerPayoutNumberPerDay;
    r.redeemMinimum = s.redeemMinimum;
    r.lockoutFailures = s.lockoutFailures;
    r.lockoutSeconds = s.lockoutSeconds;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    Server::CommandLine cl;
    if (auto status = Server::ParseCommandLine(argc, argv, cl)) return *status;
    using Command = Server::CommandLine::Command;
    if (!Server::InitCrypto()) return Fail("libsodium cannot start", 1);
    std::string config = cl.config;
    if (config.empty()) config = InstallPaths::FindSettings("match3-server", "settings.json").string();
    if (config.empty()) {
        std::string places;
        for (const auto& p : InstallPaths::SettingsCandidates("match3-server", "settings.json")) places += "\n  " + p.string();
        return Fail("no settings file; give --config FILE or put one at one of:" + places);
    }
    Server::Settings settings;
    try {
        settings = Server::LoadSettings(config);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    try {
        if (cl.command != Command::Serve) {
            std::string path;
            if (MissingSqliteFile(cl.db, path))
                return Fail("the database " + path + " does not exist; give the service's own with --db sqlite:PATH", 1);
            if (cl.command == Command::Backup) {
                if (cl.db.rfind("sqlite:", 0) != 0)
                    return Fail("admin backup copies SQLite files; back up PostgreSQL with pg_dump (see docs/operations.md)", 1);
                int pages = Server::BackupSqlite(path, cl.backupFile);
                std::cout << "copied " << path << " to " << cl.backupFile << " (" << pages << " pages)\n";
                return 0;
            }
            Server::StoreOptions options = StoreOptionsOf(settings);
            options.postgresPoolSize = 1;  // one command, one connection
            auto store = Server::OpenStore(cl.db, options);
            switch (cl.command) {
                case Command::Pending: {
                    auto format = cl.format == Server::CommandLine::Format::Json  ? Server::PendingFormat::Json
                                  : cl.format == Server::CommandLine::Format::Csv ? Server::PendingFormat::Csv
                                                                                  : Server::PendingFormat::Table;
                    return Server::AdminPending(*store, std::cout, std::cerr, format);
                }
                case Command::Pay: return Server::AdminPay(*store, cl.txid, cl.sender, std::cout, std::cerr);
                default: return Server::AdminReject(*store, cl.txid, std::cout, std::cerr);
            }
        }
        const std::string& listen = cl.listen;
        const std::string& db = cl.db;
        const int threads = cl.threads;
        const bool quiet = cl.quiet;
        KeepFreedMemory();
        auto colon = listen.rfind(':');
        if (listen.empty() || colon == std::string::npos) return Fail("--listen needs HOST:PORT");
        std::string host = listen.substr(0, colon);
        int port = std::atoi(listen.substr(colon + 1).c_str());
        if (port < 0 || port > 65535) return Fail("bad port in --listen " + listen);

        // Room for the store's files and connections beside the clients' connections.
        long fds = RaiseFdLimit();
        long reserve = 64 + settings.postgresPoolSize;
        int maxConnections = static_cast<int>(std::min<long>(settings.maxConnections, std::max<long>(16, fds - reserve)));

        // One io_context per network thread, each run by that thread alone (so they need no
        // locks of their own); the first also runs the timers, the signals and the acceptor. They
        // outlive everything that posts answers into them: at the end the hashing pool and the
        // store finish their last jobs while they still exist.
        // Destroyed last to first: the acceptor lives on the first, and a connection destroyed
        // with another context's queue may be the last owner of the server's state.
        struct Contexts : std::vector<std::unique_ptr<boost::asio::io_context>> {
            ~Contexts() {
                while (!empty()) pop_back();
            }
        } contexts;
        std::vector<boost::asio::io_context*> contextPointers;
        for (int i = 0; i < threads; ++i) {
            contexts.push_back(std::make_unique<boost::asio::io_context>(1));
            contextPointers.push_back(contexts.back().get());
        }
        boost::asio::io_context& io = *contexts.front();
        // A context with no connection yet must not return from run().
        std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> keepRunning;
        for (auto& c : contexts) keepRunning.push_back(boost::asio::make_work_guard(*c));
        auto stopAll = [&] {
            for (auto& c : contexts) c->stop();
        };
        Server::AccessLog log(!quiet);
        Server::StoreOptions storeOptions = StoreOptionsOf(settings);
        // A batch's answers go to the network threads in one part each (each answer then goes on
        // to its connection's own thread).
        auto handOutNext = std::make_shared<std::atomic<std::size_t>>(0);
        storeOptions.handOut = [&contextPointers, handOutNext](std::function<void()> part) {
            std::size_t i = handOutNext->fetch_add(1, std::memory_order_relaxed) % contextPointers.size();
            boost::asio::post(*contextPointers[i], std::move(part));
        };
        storeOptions.handOutParts = threads;
        auto store = Server::OpenStore(db, storeOptions);
        auto ledger = Server::OpenLedger(db, *store, LedgerRulesOf(settings));
        Server::HashPool hashing(settings.passwordHashQueue);
        Server::Api api(settings, *ledger, hashing);
        std::unique_ptr<Server::StaticFiles> webFiles;
        if (!cl.web.empty()) webFiles = std::make_unique<Server::StaticFiles>(cl.web);  // throws naming the folder
        Server::HttpOptions http{maxConnections, settings.idleSeconds, settings.trustedProxyHeader, {}, webFiles.get(),
                                 settings.basePath};
        Server::HttpServer* running = nullptr;
        Server::OpsEndpoints ops(io, *store, [&running] { return running ? running->connections() : 0; });
        http.ops = [&ops](std::string_view target, Server::HttpOptions::OpsReply reply) { ops.Handle(target, std::move(reply)); };
        Server::HttpServer server(contextPointers, api, log, host, static_cast<unsigned short>(port), http);
        running = &server;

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

        // An orderly stop: no new connections, the idle ones closed, the requests in flight
        // answered (their writes committed first), for at most shutdownSeconds; then the loop
        // ends and the store commits what is still queued before the process exits.
        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        boost::asio::steady_timer drain(io);
        std::chrono::steady_clock::time_point drainEnd;
        std::function<void()> drainStep = [&] {
            server.Drain();
            if (server.connections() == 0 || std::chrono::steady_clock::now() >= drainEnd) {
                if (server.connections() > 0)
                    log.Line("match3-server: " + std::to_string(server.connections()) + " connections still open after " +
                             std::to_string(settings.shutdownSeconds) + " s; closing them");
                stopAll();
                return;
            }
            drain.expires_after(std::chrono::milliseconds(10));
            drain.async_wait([&](boost::system::error_code ec) {
                if (!ec) drainStep();
            });
        };
        signals.async_wait([&](boost::system::error_code ec, int signal) {
            if (ec) return;
            log.Line(std::string("match3-server: ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT") +
                     ": finishing the requests in flight, then stopping");
            expiry.cancel();
            drainEnd = std::chrono::steady_clock::now() + std::chrono::seconds(settings.shutdownSeconds);
            drainStep();
        });


        // The first line stays "listening on HOST:PORT" alone: scripts read the port from it.
        std::ostringstream start;
        start << "listening on " << host << ":" << server.port() << "\nmatch3-server: started on " << host << ":" << server.port()
              << "; store " << store->Describe() << "; caps "
              << settings.creditCapPerRequest << " per credit, " << settings.creditCapPerDay << " per day, redeem minimum "
              << settings.redeemMinimum << "; connections " << maxConnections << " (fd limit " << fds << "), network threads "
              << threads << ", hashing threads " << hashing.threads() << "; settings " << config;
        if (const Server::ReplayKeys* keys = store->replayKeys())
            start << "; replay keys in memory " << keys->entries() << " (" << (keys->bytes() + 524288) / 1048576 << " MiB)";
        if (webFiles) start << "; web game from " << webFiles->root().string();
        if (maxConnections < settings.maxConnections)
            start << "\nmatch3-server: warning: maxConnections lowered from " << settings.maxConnections
                  << " to fit the fd limit; raise it with ulimit -n";
        log.Line(start.str());

        auto run = [&](boost::asio::io_context& context) {
            for (;;) {
                try {
                    context.run();
                    return;
                } catch (const std::exception& e) {
                    // A handler's exception ends its own connection only; the loop goes on.
                    log.Line(std::string("match3-server: warning: a connection failed: ") + e.what());
                }
            }
        };
        std::vector<std::thread> pool;
        for (int i = 1; i < threads; ++i) pool.emplace_back([&run, &contexts, i] { run(*contexts[i]); });
        run(io);
        for (auto& t : pool) t.join();
        log.Line("match3-server: stopped");
    } catch (const std::exception& e) {
        std::cerr << "match3-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
