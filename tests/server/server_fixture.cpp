/*
 * Runs the real server binary as a child process and talks to it over HTTP. The constructor
 * settles the database, writes a config file and calls Start, which forks the server and reads its
 * port from the log. Tests then pass that port to a TestClient, which keeps one connection open
 * between requests. The process id is the shared state: it is positive while a child is waiting to
 * be reaped, and the methods that signal or poll the child go by it.
 */
#include "tests/server/server_fixture.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/device_tokens.hpp"
#include "server/pg_store.hpp"
#include "server/sqlite_db.hpp"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

std::string TokenHeader(char token) {
    // Development settings: a Q[100,1000), c E[2000,3000), e T[10000,20000), f Y[20000,100000).
    switch (token) {
        case 'a': return Server::Md5Hex("Q123");
        case 'c': return Server::Md5Hex("E2500");
        case 'e': return Server::Md5Hex("T15000");
        case 'f': return Server::Md5Hex("Y99999");
    }
    // Any other letter gives an empty value, which Post would leave out of the request.
    return {};
}

// One connection and the event loop that drives it. `io` is declared before `stream` because the
// stream is built on it and must be destroyed first.
struct TestClient::Impl {
    net::io_context io;
    beast::tcp_stream stream{io};
    unsigned short port;
    std::chrono::milliseconds timeout;
    bool connected = false;

    // One request with a deadline: the asynchronous calls run until done or timed out.
    HttpReply Exchange(http::request<http::string_body>& req) {
        HttpReply out;
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        bool done = false;
        // Clearing `connected` makes the next Exchange connect afresh. `out` is left alone, so a
        // reply already read survives the close.
        auto fail = [&] {
            beast::error_code ec;
            stream.socket().close(ec);
            connected = false;
            done = true;
        };
        auto read = [&] {
            http::async_read(stream, buffer, res, [&](beast::error_code ec, std::size_t) {
                if (ec) return fail();
                // The status is filled in only after a whole response has been read; until then it
                // stays 0, which callers take as no answer.
                out = {static_cast<int>(res.result_int()), res.body(), {}};
                for (const auto& field : res) {
                    std::string name(field.name_string());
                    // The cast matters because tolower is undefined for negative char values.
                    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    out.headers[name] = std::string(field.value());
                }
                // The server announced that it will close, so this side closes too; the reply is
                // still returned.
                if (!res.keep_alive()) fail();
                done = true;
            });
        };
        auto write = [&] {
            http::async_write(stream, req, [&](beast::error_code ec, std::size_t) {
                if (ec) return fail();
                read();
            });
        };
        // Set once per request, so connecting, writing and reading share a single time limit.
        stream.expires_after(timeout);
        if (!connected) {
            tcp::endpoint ep(net::ip::make_address("127.0.0.1"), port);
            stream.async_connect(ep, [&](beast::error_code ec) {
                if (ec) return fail();
                connected = true;
                write();
            });
        } else {
            write();
        }
        // A finished run() leaves the context stopped, and without restart() the next request
        // would return at once. run() comes back only when no handler is left, so the callbacks
        // can hold references to these locals.
        io.restart();
        io.run();
        if (!done) fail();
        return out;
    }
};

TestClient::TestClient(unsigned short port, std::chrono::milliseconds timeout) : impl_(std::make_unique<Impl>()) {
    impl_->port = port;
    impl_->timeout = timeout;
}
TestClient::~TestClient() = default;

HttpReply TestClient::Post(const std::string& path, const std::string& body,
                           const std::vector<std::pair<std::string, std::string>>& extra) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Read before the exchange, which clears the flag on failure. A failed first try on a
        // reused connection therefore makes the second try a fresh one, and that result is
        // returned whatever it is. A timeout counts as a failure too, so one call can last two
        // timeouts.
        bool reused = impl_->connected;
        http::request<http::string_body> req{http::verb::post, "/api/" + path, 11};
        std::vector<std::pair<std::string, std::string>> headers = {
            {"Content-Type", "application/json"}, {"X-Api-a", TokenHeader('a')}, {"X-Api-b", "dev-key-id"},
            {"X-Api-c", TokenHeader('c')},       {"X-Api-d", "dev-key-secret"}, {"X-Api-e", TokenHeader('e')},
            {"X-Api-f", TokenHeader('f')}};
        for (const auto& [name, value] : extra) {
            bool replaced = false;
            // Names are compared with case here. {"X-Api-a", ""} drops that header, but
            // {"x-api-a", ""} matches nothing, is appended and then skipped as empty, so the
            // default is still sent.
            for (auto& h : headers)
                if (h.first == name) {
                    h.second = value;
                    replaced = true;
                }
            if (!replaced) headers.emplace_back(name, value);
        }
        for (const auto& [name, value] : headers)
            if (!value.empty()) req.set(name, value);
        req.set(http::field::host, "127.0.0.1");
        req.keep_alive(true);
        req.body() = body;
        // Derives Content-Length from the body, so it has to follow the body assignment.
        req.prepare_payload();
        HttpReply r = impl_->Exchange(req);
        // A kept-alive connection the server closed meanwhile is tried once more, fresh.
        if (r.status != 0 || !reused) return r;
    }
    return {};
}

// Unlike Post, it tries again after any missing answer, even on a fresh connection. `extra` is
// applied after Host and can replace it.
HttpReply TestClient::Get(const std::string& target, const std::vector<std::pair<std::string, std::string>>& extra) {
    http::request<http::string_body> req{http::verb::get, target, 11};
    req.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : extra) req.set(name, value);
    req.keep_alive(true);
    HttpReply r = impl_->Exchange(req);
    if (r.status == 0) r = impl_->Exchange(req);
    return r;
}

HttpReply TestClient::Health() {
    http::request<http::string_body> req{http::verb::get, "/healthz", 11};
    req.set(http::field::host, "127.0.0.1");
    req.keep_alive(true);
    HttpReply r = impl_->Exchange(req);
    if (r.status == 0) r = impl_->Exchange(req);
    return r;
}

bool ServerProcess::PostgresAvailable() {
    const char* url = std::getenv("MATCH3_TEST_POSTGRES_URL");
    return url && *url;
}

// MATCH3_TEST_POSTGRES_URL must be set, so check PostgresAvailable first. The process id keeps
// parallel test programs apart and the counter keeps calls within one apart: process 4711 creates
// m3test_4711_0, then m3test_4711_1. The admin connection goes to the existing "postgres" database
// because CREATE DATABASE has to be issued from some other database.
std::string NewPostgresDatabase() {
    static std::atomic<int> counter{0};
    std::string base = std::getenv("MATCH3_TEST_POSTGRES_URL");
    std::string name = "m3test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    Server::PgDb admin(base + "/postgres", 10000, 60000);
    admin.Exec("CREATE DATABASE " + name);
    return base + "/" + name;
}

ServerProcess::ServerProcess(const std::string& store, const std::string& settings)
    : ServerProcess(store, [&] {
          ServerOptions o;
          o.settings = settings;
          return o;
      }()) {}

ServerProcess::ServerProcess(const std::string& store, const ServerOptions& options) : options_(options) {
    // A shared URL wins over `store`. "sqlite:/tmp/x.db" gives the path "/tmp/x.db"; for
    // PostgreSQL dbPath_ stays empty, which is how Database() picks the driver.
    if (!options.sharedDbUrl.empty()) {
        dbUrl_ = options.sharedDbUrl;
        if (dbUrl_.rfind("sqlite:", 0) == 0) dbPath_ = dbUrl_.substr(7);
    } else if (store == "sqlite") {
        dbPath_ = (dir_ / "server.db").string();
        dbUrl_ = "sqlite:" + dbPath_;
    } else {
        dbUrl_ = NewPostgresDatabase();
    }
    // The development settings, with the server's limits adjusted by the test.
    std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/config/development.json");
    nlohmann::json cfg = nlohmann::json::parse(in);
    // The merge is shallow: a nested object in the test's settings replaces the whole one from the
    // development file.
    if (!options.settings.empty()) cfg["server"].update(nlohmann::json::parse(options.settings));
    config_ = (dir_ / "config.json").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Start launches the server.
    std::ofstream(config_) << cfg.dump(2);
    log_ = (dir_ / "server.log").string();
    Start();
}

void ServerProcess::Start() {
    int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + log_);
    // The log is appended to across restarts. This offset marks where the new run begins, so the
    // port line of an earlier run is not picked up.
    off_t from = lseek(fd, 0, SEEK_END);
    // Port 0 lets the kernel choose a free port, so the port can change on every start and a
    // TestClient made before a Restart may hold an old one.
    std::vector<std::string> args = {"match3-server", "serve", "--listen", "127.0.0.1:0", "--db", dbUrl_, "--config", config_,
                                     "--threads", std::to_string(options_.threads)};
    if (options_.quiet) args.push_back("--quiet");
    if (!options_.webDir.empty()) {
        args.push_back("--web");
        args.push_back(options_.webDir);
    }
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a crashed test
        dup2(fd, 1);
        dup2(fd, 2);
        // CPU affinity and resource limits survive execv, so setting them in the child binds the
        // server and leaves the test process untouched.
        if (!options_.cpus.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int cpu : options_.cpus) CPU_SET(cpu, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        if (options_.fdLimit > 0) {
            rlimit lim{static_cast<rlim_t>(options_.fdLimit), static_cast<rlim_t>(options_.fdLimit)};
            setrlimit(RLIMIT_NOFILE, &lim);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(MATCH3_SERVER_BINARY, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process; the parent then sees the child gone and throws.
        _exit(127);
    }
    close(fd);
    // The first line of this start: "listening on HOST:PORT ...".
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text = Log().substr(static_cast<std::size_t>(from));
        auto at = text.find("listening on ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            std::string address = text.substr(at + 13, text.find_first_of(" \n", at + 13) - at - 13);
            port_ = static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1)));
            return;
        }
        if (!Alive()) throw std::runtime_error("match3-server did not start: " + text);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("match3-server did not start in 30 s: " + Log());
}

// Polls without blocking. Finding the child ended also reaps it, so pid_ is reset to keep later
// calls from signalling a number the system may reuse; its exit status is then gone and Terminate
// returns -1.
bool ServerProcess::Alive() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

long ServerProcess::StatusKb(const char* field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line, name(field);
    // From "VmRSS:    5120 kB", stol skips the blanks and stops at the unit, giving 5120. A
    // missing field or process gives 0.
    while (std::getline(in, line))
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    return 0;
}

std::string ServerProcess::Log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::unique_ptr<Server::Db> ServerProcess::Database() const {
    if (!dbPath_.empty()) return std::make_unique<Server::SqliteDb>(dbPath_);
    return std::make_unique<Server::PgDb>(dbUrl_, 10000, 60000);
}

// Waits with no time limit. An exit with status 3 returns 3, a death by signal 9 returns 137, and
// -1 means there was no child to stop.
int ServerProcess::Terminate() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ServerProcess::Kill9() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Reaping here means the old process is gone before Restart starts another on the same
        // database.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// Database, config and log file are kept, so the new process finds what the killed one had stored.
void ServerProcess::Restart() {
    Kill9();
    Start();
}

// Waiting here ensures the server has ended before the members, dir_ among them, are destroyed.
ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::pair<std::string, std::string> NewAccount(TestClient& c, const std::string& username,
                                               const std::vector<std::pair<std::string, std::string>>& extra) {
    auto r = c.Post("user/register", nlohmann::json{{"username", username}, {"password", "PASSWORD1"}, {"method", "quick"},
                                                    {"appName", "match3"}},
                    extra);
    auto j = r.json();
    // json() does not throw on a bad body but returns a discarded value, so this is tested before
    // indexing. A request with no answer ends here as well.
    if (j.is_discarded() || j["status"] != "success") throw std::runtime_error("register failed: " + r.body);
    return {j["data"]["id"].get<std::string>(), username};
}

int RunServerCommand(const std::vector<std::string>& args, std::string& output) {
    std::string cmd = std::string("timeout 30 ") + MATCH3_SERVER_BINARY;
    for (const auto& a : args) {
        std::string quoted = "'";
        // Each argument is single-quoted for the shell, with inner quotes closed, escaped and
        // reopened: it's becomes 'it'\''s'.
        for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        cmd += " " + quoted + "'";
    }
    cmd += " 2>&1";
    output.clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    int status = pclose(p);
    // This is the shell's status, which passes on that of `timeout`: the server's own, or 124 when
    // the 30 seconds ran out.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
