#pragma once
// The server's settings, from the JSON settings file the game reads too. Every value is checked
// when the file is read; nothing out of range reaches the service.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace Server {

struct TokenRange {
    char letter;
    long long min, max;  // the number is in [min, max)
};

struct Settings {
    std::string basePath = "/api/";                              // endpoints are basePath + path
    std::vector<std::pair<std::string, std::string>> keyPairs;   // accepted (key id, key secret)
    std::array<TokenRange, 6> tokens{};                           // a..f
    long long redeemMinimum = 5000;
    double creditCapPerRequest = 1500;  // beans; a new account's first credit is about 1,266
    double creditCapPerDay = 5000;
    int lockoutFailures = 5;         // failed logins that lock an account ...
    long long lockoutSeconds = 900;  // ... for this long

    int maxConnections = 10000;            // open client connections per process
    int idleSeconds = 60;                  // an idle keep-alive connection is closed after this
    std::string trustedProxyHeader;        // lower-case; empty: the peer address is the source
    long long idempotencyRetentionSeconds = 86400;  // a key replays for this long
    int registrationsPerAddressPerHour = 20;        // 0: no limit
    int loginsPerAddressPerMinute = 60;             // 0: no limit
    int redemptionsPerPayoutNumberPerDay = 3;       // 0: no limit
    int passwordHashQueue = 256;           // hashings waiting per hashing thread, beyond: 503
    int postgresPoolSize = 8;
    int postgresCreditLanes = 0;           // 0: a quarter of the pool, at least one
    int postgresLockTimeoutMs = 2000;
    int postgresStatementTimeoutMs = 5000;
    int shutdownSeconds = 10;              // on SIGTERM, requests in flight get this long to finish
};

/// Reads and checks the file; throws std::runtime_error naming the field and its allowed range.
Settings LoadSettings(const std::string& path);

}  // namespace Server
