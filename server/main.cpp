// match3-server: the rewards service (serve) and the operator's tools (admin).
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/thread_pool.hpp>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "server/admin.hpp"
#include "server/api.hpp"
#include "server/http_server.hpp"
#include "server/passwords.hpp"
#include "server/settings.hpp"
#include "server/store.hpp"

namespace {

const char* kUsage = R"(Usage:
  match3-server serve --listen HOST:PORT --db sqlite:PATH|postgresql://... [--config FILE] [--threads N]
  match3-server admin pending [--db ...]
  match3-server admin pay TXID --sender ACCOUNT [--db ...]
  match3-server admin reject TXID [--db ...]
The default database is sqlite:match3-server.db; the default settings are config/development.json.
)";

int Fail(const std::string& message) {
    std::cerr << "match3-server: " << message << "\nRun 'match3-server --help' for the usage.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return args.empty() ? 2 : 0;
    }
    std::string command = args[0], listen, db = "sqlite:match3-server.db", config = MATCH3_DEFAULT_CONFIG, sender;
    int threads = 2;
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
            if (!value(v) || (threads = std::atoi(v.c_str())) < 1) return Fail("--threads needs a number, 1 or more");
        } else if (a.rfind("--", 0) == 0) {
            return Fail("unknown option '" + a + "'");
        } else {
            positional.push_back(a);
        }
    }
    if (!Server::InitCrypto()) return Fail("libsodium cannot start");
    try {
        if (command == "admin") {
            if (positional.empty()) return Fail("admin needs pending, pay or reject");
            auto store = Server::OpenStore(db);
            const std::string& what = positional[0];
            if (what == "pending" && positional.size() == 1) return Server::AdminPending(*store, std::cout);
            if (what == "pay" && positional.size() == 2) {
                if (sender.empty()) return Fail("admin pay needs --sender ACCOUNT");
                return Server::AdminPay(*store, positional[1], sender, std::cout, std::cerr);
            }
            if (what == "reject" && positional.size() == 2) return Server::AdminReject(*store, positional[1], std::cout, std::cerr);
            return Fail("unknown admin command '" + what + "'");
        }
        if (command != "serve") return Fail("unknown command '" + command + "'");
        if (!positional.empty()) return Fail("unexpected argument '" + positional[0] + "'");
        auto colon = listen.rfind(':');
        if (listen.empty() || colon == std::string::npos) return Fail("--listen needs HOST:PORT");
        std::string host = listen.substr(0, colon);
        int port = std::atoi(listen.substr(colon + 1).c_str());
        if (port < 0 || port > 65535) return Fail("bad port in --listen " + listen);

        Server::Settings settings = Server::LoadSettings(config);
        auto store = Server::OpenStore(db);
        boost::asio::thread_pool cpu(static_cast<std::size_t>(std::max(1u, std::thread::hardware_concurrency())));
        Server::Api api(settings, *store, cpu);
        boost::asio::io_context io(threads);
        Server::HttpServer server(io, api, host, static_cast<unsigned short>(port));
        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&](auto, int) { io.stop(); });
        std::cout << "listening on " << host << ":" << server.port() << std::endl;
        std::vector<std::thread> pool;
        for (int i = 1; i < threads; ++i) pool.emplace_back([&] { io.run(); });
        io.run();
        for (auto& t : pool) t.join();
        cpu.join();
    } catch (const std::exception& e) {
        std::cerr << "match3-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
