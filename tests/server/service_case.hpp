#pragma once
// The base of the service suites: each case runs against SQLite and against PostgreSQL (skipped
// when no test cluster is set), starts its own server, and reads the store directly to check
// what answers cannot show (balances against the ledger).
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/server/server_fixture.hpp"

class ServiceCase : public ::testing::TestWithParam<std::string> {
protected:
    using json = nlohmann::json;
    void SetUp() override {
        if (GetParam() == "postgresql" && !ServerProcess::PostgresAvailable())
            GTEST_SKIP() << "set MATCH3_TEST_POSTGRES_URL to run against PostgreSQL (tools/test.sh does)";
    }
    void Start(const std::string& serverSettings = "") {
        ServerOptions o;
        o.settings = serverSettings;
        Start(o);
    }
    void Start(const ServerOptions& options) {
        server = std::make_unique<ServerProcess>(GetParam(), options);
        client = std::make_unique<TestClient>(server->port());
    }
    static json Params(const std::pair<std::string, std::string>& account, json extra = json::object()) {
        json j = {{"id", account.first}, {"username", account.second}, {"point", 0}, {"email", ""},
                  {"paymentMethod", ""}, {"paymentAccount", ""}, {"appVersion", "1.0.0"}};
        j.update(extra);
        return j;
    }
    /// One integer the store answers to `sql` (first column of the first row).
    long long Count(const std::string& sql, const std::vector<Server::Value>& params = {}) {
        auto db = server->Database();
        auto row = db->QueryOne(sql, params);
        return row ? Server::AsInt((*row)[0]) : 0;
    }
    /// The balance and the ledger sum of an account, in hundredths, from one snapshot (a credit
    /// still running in the database after a kill may commit between two reads).
    std::pair<long long, long long> BalanceAndLedger(const std::string& id) {
        auto db = server->Database();
        auto row = db->QueryOne("SELECT b.balance, (SELECT COALESCE(SUM(l.amount), 0) FROM ledger l WHERE l.account_key = a.account_key) "
                                "FROM accounts a JOIN balances b ON b.account_key = a.account_key WHERE a.id = ?",
                                {id});
        if (!row) return {0, 0};
        return {Server::AsInt((*row)[0]), Server::AsInt((*row)[1])};
    }
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<TestClient> client;
};

#define SERVICE_SUITE(name) \
    INSTANTIATE_TEST_SUITE_P(Stores, name, ::testing::Values("sqlite", "postgresql"), [](const auto& info) { return info.param; })
