#include "tests/server/server_fixture.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "server/device_tokens.hpp"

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
    return {};
}

struct TestClient::Impl {
    net::io_context io;
    beast::tcp_stream stream{io};
    unsigned short port;
    bool connected = false;
    void Connect() {
        tcp::resolver r(io);
        stream.connect(r.resolve("127.0.0.1", std::to_string(port)));
        connected = true;
    }
};

TestClient::TestClient(unsigned short port) : impl_(new Impl) { impl_->port = port; }
TestClient::~TestClient() { delete impl_; }

HttpReply TestClient::Post(const std::string& path, const std::string& body,
                           const std::vector<std::pair<std::string, std::string>>& extra) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (!impl_->connected) impl_->Connect();
            http::request<http::string_body> req{http::verb::post, "/api/" + path, 11};
            std::vector<std::pair<std::string, std::string>> headers = {
                {"Content-Type", "application/json"}, {"X-Api-a", TokenHeader('a')}, {"X-Api-b", "dev-key-id"},
                {"X-Api-c", TokenHeader('c')},       {"X-Api-d", "dev-key-secret"}, {"X-Api-e", TokenHeader('e')},
                {"X-Api-f", TokenHeader('f')}};
            for (const auto& [name, value] : extra) {
                bool replaced = false;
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
            req.prepare_payload();
            http::write(impl_->stream, req);
            beast::flat_buffer buffer;
            http::response<http::string_body> res;
            http::read(impl_->stream, buffer, res);
            if (!res.keep_alive()) {
                impl_->stream.close();
                impl_->connected = false;
            }
            return {static_cast<int>(res.result_int()), res.body()};
        } catch (const std::exception&) {
            impl_->stream.close();
            impl_->connected = false;
            if (attempt == 1) return {0, ""};
        }
    }
    return {0, ""};
}

bool ServerProcess::PostgresAvailable() {
    const char* url = std::getenv("MATCH3_TEST_POSTGRES_URL");
    return url && *url;
}

ServerProcess::ServerProcess(const std::string& store, const std::string& extraConfigServer) {
    static std::atomic<int> counter{0};
    if (store == "sqlite") {
        dbPath_ = (dir_ / "server.db").string();
        dbUrl_ = "sqlite:" + dbPath_;
    } else {
        // A fresh database in the shared test cluster for each server.
        std::string base = std::getenv("MATCH3_TEST_POSTGRES_URL");
        std::string name = "m3test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        std::string admin = base + "/postgres";
        std::string cmd = "psql -q -d '" + admin + "' -c 'CREATE DATABASE " + name + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("cannot create the test database");
        dbUrl_ = base + "/" + name;
    }
    // The development settings, with the server's limits adjusted by the test.
    std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/config/development.json");
    nlohmann::json cfg = nlohmann::json::parse(in);
    if (!extraConfigServer.empty()) cfg["server"].update(nlohmann::json::parse(extraConfigServer));
    config_ = (dir_ / "config.json").string();
    std::ofstream(config_) << cfg.dump(2);
    Start();
}

void ServerProcess::Start() {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a crashed test
        dup2(out[1], 1);
        close(out[0]);
        execl(MATCH3_SERVER_BINARY, "match3-server", "serve", "--listen", "127.0.0.1:0", "--db", dbUrl_.c_str(),
              "--config", config_.c_str(), "--threads", "4", nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    auto colon = line.rfind(':');
    if (line.rfind("listening on", 0) != 0 || colon == std::string::npos)
        throw std::runtime_error("match3-server did not start: " + line);
    port_ = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
}

void ServerProcess::Kill9() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

void ServerProcess::Restart() {
    Kill9();
    Start();
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::pair<std::string, std::string> NewAccount(TestClient& c, const std::string& username) {
    auto r = c.Post("user/register", nlohmann::json{{"username", username}, {"password", "PASSWORD1"}, {"method", "quick"},
                                                    {"appName", "match3"}});
    auto j = r.json();
    if (j.is_discarded() || j["status"] != "success") throw std::runtime_error("register failed: " + r.body);
    return {j["data"]["id"].get<std::string>(), username};
}
