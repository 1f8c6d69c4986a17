#pragma once
// The real match3-server on a free loopback port with a fresh store (SQLite in a temp folder, or
// the PostgreSQL cluster named by MATCH3_TEST_POSTGRES_URL), and a keep-alive HTTP client that
// signs requests like the game.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/temp_dir.hpp"

struct HttpReply {
    int status = 0;
    std::string body;
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

class TestClient {
public:
    explicit TestClient(unsigned short port);
    ~TestClient();
    /// POSTs to /api/PATH with the game's headers (overridable by `extra`, "" removes one).
    HttpReply Post(const std::string& path, const std::string& body,
                   const std::vector<std::pair<std::string, std::string>>& extra = {});
    HttpReply Post(const std::string& path, const nlohmann::json& body,
                   const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        return Post(path, body.dump(), extra);
    }

private:
    struct Impl;
    Impl* impl_;
};

/// The six device tokens the development settings accept (tokens a, c, e, f are sent).
std::string TokenHeader(char token);

class ServerProcess {
public:
    /// store: "sqlite" or "postgresql".
    explicit ServerProcess(const std::string& store, const std::string& extraConfigServer = "");
    ~ServerProcess();
    void Kill9();
    void Restart();
    unsigned short port() const { return port_; }
    const std::string& dbUrl() const { return dbUrl_; }
    const std::string& dbPath() const { return dbPath_; }  // SQLite only
    static bool PostgresAvailable();

private:
    void Start();
    TempDir dir_;
    std::string dbUrl_, dbPath_, config_;
    pid_t pid_ = -1;
    unsigned short port_ = 0;
};

/// Registers a fresh account and returns (id, username).
std::pair<std::string, std::string> NewAccount(TestClient& c, const std::string& username);
