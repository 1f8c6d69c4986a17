#pragma once
// The real match3-server on a free loopback port with a fresh store (SQLite in a temp folder, or
// a new database in the PostgreSQL cluster named by MATCH3_TEST_POSTGRES_URL), its log in a
// file, and a keep-alive HTTP client that signs requests like the game.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/db.hpp"
#include "tests/support/temp_dir.hpp"

struct HttpReply {
    int status = 0;  // 0: no answer (closed, refused or timed out)
    std::string body;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

class TestClient {
public:
    /// `timeout` bounds each request, connecting included.
    explicit TestClient(unsigned short port, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;
    /// POSTs to /api/PATH with the game's headers (overridable by `extra`, "" removes one).
    HttpReply Post(const std::string& path, const std::string& body,
                   const std::vector<std::pair<std::string, std::string>>& extra = {});
    HttpReply Post(const std::string& path, const nlohmann::json& body,
                   const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        return Post(path, body.dump(), extra);
    }
    /// GET /healthz.
    HttpReply Health();
    /// GET `target` (e.g. "/metrics"), with `extra` headers.
    HttpReply Get(const std::string& target, const std::vector<std::pair<std::string, std::string>>& extra = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The six device tokens the development settings accept (tokens a, c, e, f are sent).
std::string TokenHeader(char token);

struct ServerOptions {
    std::string settings;      // JSON object merged into the "server" settings
    long fdLimit = 0;          // soft and hard RLIMIT_NOFILE of the process; 0: inherited
    bool quiet = false;        // --quiet
    std::string sharedDbUrl;   // run on this database instead of a fresh one (a second process)
    std::vector<int> cpus;     // CPUs the process may run on; empty: all
    int threads = 4;           // --threads
    std::string webDir;        // --web DIR; empty: none
};

class ServerProcess {
public:
    /// store: "sqlite" or "postgresql".
    explicit ServerProcess(const std::string& store, const std::string& settings = "");
    ServerProcess(const std::string& store, const ServerOptions& options);
    ~ServerProcess();
    void Kill9();
    /// SIGTERM, then waits for the exit: its exit status, or 128 + the signal that ended it.
    int Terminate();
    void Restart();
    /// True while the process runs.
    bool Alive();
    /// Its resident memory now, and its peak so far, in KiB.
    long RssKb() const { return StatusKb("VmRSS:"); }
    long PeakRssKb() const { return StatusKb("VmHWM:"); }
    pid_t pid() const { return pid_; }
    unsigned short port() const { return port_; }
    const std::string& dbUrl() const { return dbUrl_; }
    const std::string& dbPath() const { return dbPath_; }  // SQLite only
    const std::string& configPath() const { return config_; }
    /// Everything the process wrote to standard output and standard error so far.
    std::string Log() const;
    /// A connection of the test's own to the server's database.
    std::unique_ptr<Server::Db> Database() const;
    static bool PostgresAvailable();

private:
    void Start();
    long StatusKb(const char* field) const;
    TempDir dir_;
    ServerOptions options_;
    std::string dbUrl_, dbPath_, config_, log_;
    pid_t pid_ = -1;
    unsigned short port_ = 0;
};

/// Registers a fresh account and returns (id, username).
std::pair<std::string, std::string> NewAccount(TestClient& c, const std::string& username,
                                               const std::vector<std::pair<std::string, std::string>>& extra = {});

/// A new empty database in the test cluster; its URL.
std::string NewPostgresDatabase();

/// Runs `match3-server ARGS`; its exit status, with standard output and error in `output`.
int RunServerCommand(const std::vector<std::string>& args, std::string& output);
